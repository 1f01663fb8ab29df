#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.h"

namespace core {

using NotificationUserInfo = std::map<std::string, std::any, std::less<>>;

struct Notification {
    std::string name;
    // The sender, compared by address only; may be null.
    const void* object = nullptr;
    NotificationUserInfo userInfo;

    // The userInfo value under `key` when it holds a T.
    template <typename T>
    std::optional<T> value(std::string_view key) const {
        const auto it = userInfo.find(key);
        if (it == userInfo.end()) return std::nullopt;
        if (const T* typed = std::any_cast<T>(&it->second)) return *typed;
        return std::nullopt;
    }
};

// Keyboard notifications and their userInfo keys. The frames are core::Rect in window
// coordinates, the duration a double in seconds, the curve an int (the animation curve's raw
// value).
inline constexpr std::string_view keyboardWillShowNotification = "KeyboardWillShow";
inline constexpr std::string_view keyboardDidShowNotification = "KeyboardDidShow";
inline constexpr std::string_view keyboardWillHideNotification = "KeyboardWillHide";
inline constexpr std::string_view keyboardDidHideNotification = "KeyboardDidHide";
inline constexpr std::string_view keyboardWillChangeFrameNotification = "KeyboardWillChangeFrame";
inline constexpr std::string_view keyboardFrameBeginUserInfoKey = "KeyboardFrameBegin";
inline constexpr std::string_view keyboardFrameEndUserInfoKey = "KeyboardFrameEnd";
inline constexpr std::string_view keyboardAnimationDurationUserInfoKey = "KeyboardAnimationDuration";
inline constexpr std::string_view keyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurve";

// Posted by text fields and text views after the user changed their text; the object is the
// control.
inline constexpr std::string_view textFieldTextDidChangeNotification = "TextFieldTextDidChange";
inline constexpr std::string_view textViewTextDidChangeNotification = "TextViewTextDidChange";

// Absent when the key is missing or holds another type.
std::optional<Rect> keyboardFrameEnd(const Notification& notification);
std::optional<Rect> keyboardFrameBegin(const Notification& notification);
std::optional<double> keyboardAnimationDuration(const Notification& notification);
std::optional<int> keyboardAnimationCurve(const Notification& notification);

// Named notifications delivered synchronously, on the posting thread, to the observers registered
// for that name (or for every name) and for that sender (or for any sender), in the order they
// were added. Observers may add and remove observers, and post, from inside a delivery; one
// removed during a post is not called afterwards.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;
    // Identifies one registration; 0 is never handed out.
    using ObserverToken = uint64_t;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // A block observer, kept until removed by its token. An empty name observes every name; a
    // null sender accepts any sender.
    ObserverToken addObserver(std::string_view name, const void* sender, Block block);
    // An observer object, held weakly: once it is gone its block is never called and the
    // registration is dropped. The object is kept alive for the length of each delivery.
    ObserverToken addObserver(std::weak_ptr<const void> observer, std::string_view name, const void* sender,
                              Block block);

    void removeObserver(ObserverToken token);
    // Every registration of the observer object (works from its destructor too).
    void removeObserver(const void* observer);
    // The observer's registrations for one name (empty: any) and sender (null: any).
    void removeObserver(const void* observer, std::string_view name, const void* sender = nullptr);

    void post(std::string_view name, const void* object = nullptr, NotificationUserInfo userInfo = {});
    void post(const Notification& notification);

private:
    struct Registration;
    ObserverToken add(std::shared_ptr<Registration> registration);
    void removeIf(const std::function<bool(const Registration&)>& predicate);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
    ObserverToken nextToken_ = 1;
};

} // namespace core
