/*
 * Makes one write per screen through the test harness and then judges from the visible views
 * whether its result is still there. Each entry pairs a start closure, which finds controls, acts
 * on them and waits for quiet, with a holds closure, which looks the views up anew and can be
 * asked repeatedly. Entries with a fixed text compare against that text; the others work out the
 * expected state in start and hand it to holds through a shared_ptr that both closures capture, so
 * start has to run first. The small helpers at the top build the common shapes, and the second
 * table carries only reasons, with nothing to run.
 */
#include "ScreenWrites.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/View.h"
#include "support/ScreenHarness.h"

namespace contract {
namespace {

using testsupport::ScreenHarness;

// Waits until the write's answer has come and been handled (the reads held meanwhile excepted).
bool answered(ScreenHarness& harness) { return static_cast<bool>(harness.waitUntilQuiet(30)); }

// Types `text` into `field` and taps `send`, then waits for the answer.
bool typeAndSend(ScreenHarness& harness, ui::View* field, const std::string& text, ui::View* send) {
    // Callers pass the results of their lookups straight in, so a control missing from the screen
    // arrives here as null and ends the write as not made.
    if (!field || !send) return false;
    if (!harness.typeText(field, text)) return false;
    harness.advance(0.5);
    // The wait is reached only after a tap that succeeded. A failed tap returns false at once
    // instead of waiting for an answer that was not asked for.
    return harness.tap(send) && answered(harness);
}

// Taps the view that shows `title`, then waits for the answer.
bool tapAndWait(ScreenHarness& harness, std::string_view title) { return harness.tap(title) && answered(harness); }

// A view that a user could see shows `text` (in a list, scrolled out of sight or not), not as what
// is typed in a field, which keeps the text of a send that failed.
std::function<bool(ScreenHarness&)> listed(std::string text) {
    // The closure owns its copy of the text, because it is kept in a static table long after the
    // parameter of this function is gone.
    return [text = std::move(text)](ScreenHarness& harness) {
        // With no match at all any_of gives false, so a text that has vanished counts as not
        // listed. One match outside an input control is enough, even when a field shows the same
        // text too.
        return std::ranges::any_of(harness.findAllByText(text), [](const ui::View* view) {
            // dynamic_cast on a pointer gives null for a view of another type, so a label passes
            // both tests while a TextField or a TextView fails one of them.
            return !dynamic_cast<const ui::TextField*>(view) && !dynamic_cast<const ui::TextView*>(view);
        });
    };
}

// The text of the view with `id` holds `part`.
std::function<bool(ScreenHarness&)> idHolds(std::string id, std::string part) {
    return [id = std::move(id), part = std::move(part)](ScreenHarness& harness) {
        // The view is searched for on each call rather than remembered, so the check still works
        // if the screen has replaced its views since the last call.
        const ui::View* view = harness.findById(id);
        // Two cases end up as nullopt here: no view with this id, and a view that has no text.
        // Both make the check false.
        const std::optional<std::string> text = view ? ScreenHarness::text(*view) : std::nullopt;
        // A substring is enough: an output that wraps the expected part in other words still
        // passes.
        return text && text->find(part) != std::string::npos;
    };
}

// The quantities the cart's rows show.
std::multiset<std::string> quantities(ScreenHarness& harness) {
    // A multiset keeps equal quantities apart and ignores the order of the rows: two lines of 1
    // and one of 3 give {1, 1, 3}, where a plain set would shrink to {1, 3} and miss a change.
    std::multiset<std::string> shown;
    for (const ui::View* view : harness.findAllById("cart.quantity"))
        shown.insert(ScreenHarness::text(*view).value_or(""));
    return shown;
}

// A button between two titles (follow and unfollow) tapped from whichever it shows: its answer
// then differs from what the reads held over it said, which would show again if one came back.
ScreenWrite toggle(std::string_view what, std::string on, std::string off) {
    // start and holds are separate closures that std::function may copy, so the expected title
    // lives behind a shared_ptr and both see the same string. It stays empty until start has run,
    // which holds reads as a failure.
    auto after = std::make_shared<std::string>();
    return {what,
            [after, on, off](ScreenHarness& h) {
                // The current title decides the direction. With the on title showing, the off
                // title is expected and the on title is tapped; otherwise the reverse. The
                // expectation is stored before the tap, so it is set even when the tap fails, and
                // the result of start must be checked as well.
                const bool wasOn = h.shows(on);
                *after = wasOn ? off : on;
                return tapAndWait(h, wasOn ? on : off);
            },
            [after](ScreenHarness& h) { return !after->empty() && h.shows(*after); }};
}

} // namespace

const std::map<std::string_view, ScreenWrite>& screenWrites() {
    // Built on the first call and kept for the rest of the process, so references to it stay
    // valid, and the string_view keys may point at literals. The map is const, but the state
    // behind the captured pointers is not: each run of a start overwrites what the previous run
    // left there.
    static const std::map<std::string_view, ScreenWrite> writes = {
        {"post-detail",
         {"a comment sent under the post",
          [](ScreenHarness& h) {
              return typeAndSend(h, h.find<ui::TextField>(), "契约测试评论", h.findById("postDetail.sendComment"));
          },
          listed("契约测试评论")}},
        {"chat-detail",
         {"a private message sent",
          [](ScreenHarness& h) {
              return typeAndSend(h, h.find<ui::TextField>(), "契约测试私信", h.findById("chatDetail.send"));
          },
          listed("契约测试私信")}},
        {"cart",
         [] {
             // One more of a line: the quantities shown, as a set, with that line's raised by one.
             auto after = std::make_shared<std::multiset<std::string>>();
             // The surrounding lambda is called on the spot. It exists only to create the shared
             // state and return a ScreenWrite whose two closures hold it.
             return ScreenWrite{"a line's quantity raised by one",
                                [after](ScreenHarness& h) {
                                    ui::View* plus = h.findById("cart.plus");
                                    const ui::View* cell = plus;
                                    // Climbs from the plus button to the table cell around it. The
                                    // loop ends with cell null when there is no button or when no
                                    // cell encloses it.
                                    while (cell && !dynamic_cast<const ui::TableViewCell*>(cell))
                                        cell = cell->superview();
                                    // Only the quantity inside the same cell will do, as each row
                                    // has a view with this id. With a null cell the predicate
                                    // refuses every view, so quantity comes out null too and the
                                    // check below returns false.
                                    const ui::View* quantity = h.find([cell](const ui::View& v) {
                                        return cell && v.accessibilityIdentifier() == "cart.quantity" &&
                                               v.isDescendant(cell);
                                    });
                                    if (!plus || !quantity) return false;
                                    *after = quantities(h);
                                    // The count is read before the tap, while the row still shows
                                    // the old number.
                                    const std::string raised = ScreenHarness::text(*quantity).value_or("0");
                                    // Erasing through the iterator takes out a single entry.
                                    // Erasing by value would drop all equal ones: for {1, 1, 2}
                                    // with a 1 raised, the result must be {1, 2, 2}, not {2, 2}.
                                    after->erase(after->find(raised));
                                    // Quantities are compared as text, so the sum goes back to a
                                    // string: "2" becomes 3 and then "3".
                                    after->insert(std::to_string(std::stoi(raised) + 1));
                                    return h.tap(plus) && answered(h);
                                },
                                [after](ScreenHarness& h) { return !after->empty() && quantities(h) == *after; }};
         }()},
        {"chat",
         {"a message sent in the conversation",
          [](ScreenHarness& h) {
              return typeAndSend(h, h.findById("chat.input"), "契约测试聊天", h.findById("chat.send"));
          },
          listed("契约测试聊天")}},
        {"comments",
         {"a comment sent from the reply bar",
          [](ScreenHarness& h) {
              // The send control is found by its title here, while the two detail screens above
              // use an id. A changed title makes the lookup null and the write fails.
              return typeAndSend(h, h.find<ui::TextField>(), "契约测试回复", h.findByText("发送"));
          },
          listed("契约测试回复")}},
        {"notifications",
         {"every notification marked read", [](ScreenHarness& h) { return tapAndWait(h, "全部标记为已读"); },
          [](ScreenHarness& h) { return h.findAllById("notifications.unreadDot").empty(); }}},
        {"notification-settings",
         [] {
             // The first switch flipped from what the reads held over it said.
             auto after = std::make_shared<std::optional<bool>>();
             // The optional tells "start has not stored anything" apart from "the switch should be
             // off", which a plain bool could not.
             return ScreenWrite{"a switch flipped and saved",
                                [after](ScreenHarness& h) {
                                    auto* first = h.find<ui::Switch>();
                                    if (!first) return false;
                                    *after = !first->isOn();
                                    return h.tap(first) && answered(h);
                                },
                                [after](ScreenHarness& h) {
                                    // The switch is looked up again instead of being kept from
                                    // start, because a pointer held across the answer would dangle
                                    // if the screen had rebuilt its rows.
                                    auto* first = h.find<ui::Switch>();
                                    // The single star asks whether a value was stored, the double
                                    // star reads it. An expected false therefore still counts as
                                    // an expectation.
                                    return first && *after && first->isOn() == **after;
                                }};
         }()},
        {"check-in",
         {"today checked in", [](ScreenHarness& h) { return tapAndWait(h, "今日签到"); },
          [](ScreenHarness& h) { return h.shows("今日已签到"); }}},
        {"friend-requests",
         [] {
             // An open request accepted: its row offers no answer any more.
             auto before = std::make_shared<std::size_t>(0);
             // Success is measured by counting the accept titles: with 3 before the tap, 2 must
             // remain. The test for more than zero in holds comes before the subtraction, since an
             // unsigned 0 - 1 would wrap round to a huge number.
             return ScreenWrite{
                 "a received request accepted",
                 [before](ScreenHarness& h) {
                     *before = h.findAllByText("接受").size();
                     return *before > 0 && tapAndWait(h, "接受");
                 },
                 [before](ScreenHarness& h) { return *before > 0 && h.findAllByText("接受").size() == *before - 1; }};
         }()},
        {"news",
         [] {
             // The article liked (or unliked, when its heart is filled): the count of its statistics
             // card moves by one, and the reads held over it carried the count before.
             auto after = std::make_shared<std::optional<std::string>>();
             // Shared by both closures, so the text read before the tap and the text checked after
             // it come from the same lookup. It captures nothing and is simply copied into each.
             auto likes = [](ScreenHarness& h) -> std::optional<std::string> {
                 const ui::View* count = h.findContainingText(" 点赞");
                 return count ? ScreenHarness::text(*count) : std::nullopt;
             };
             return ScreenWrite{"the article liked with the bottom bar's heart",
                                [after, likes](ScreenHarness& h) {
                                    const std::optional<std::string> before = likes(h);
                                    ui::View* like = h.findById("news.like");
                                    if (!before || !like) return false;
                                    // The filled heart means the article is liked already, so the
                                    // tap will take the like back and the count must fall by one
                                    // instead of rising.
                                    const bool liked = ScreenHarness::symbolName(*like) == "heart.fill";
                                    // The index of the first character that is no digit is also
                                    // the length of the leading number. For "128 点赞" it is 3: the
                                    // count is 128, the rest is " 点赞", and the expected text is
                                    // "129 点赞", or "127 点赞" when the heart was filled.
                                    const std::size_t digits = before->find_first_not_of("0123456789");
                                    // A text without a leading number would hand an empty string
                                    // to std::stol, which throws, so the write is reported as not
                                    // made instead.
                                    if (digits == 0) return false;
                                    const long count = std::stol(before->substr(0, digits));
                                    *after = std::to_string(count + (liked ? -1 : 1)) + before->substr(digits);
                                    return h.tap(like) && answered(h);
                                },
                                [after, likes](ScreenHarness& h) { return *after && likes(h) == *after; }};
         }()},
        {"user", toggle("the shown user followed, or unfollowed when followed already", "已关注", "+ 关注")},
        {"topic", toggle("the topic followed, or unfollowed when followed already", "已关注", "+ 关注")},
        {"wallpapers",
         [] {
             // The first wallpaper's heart, filled or not, turned by the like's answer.
             auto after = std::make_shared<std::string>();
             // The top left one on screen (cells sit in the grid in no order of their own).
             const auto firstLike = [](ScreenHarness& h) {
                 ui::View* first = nullptr;
                 for (ui::View* like : h.findAll([](const ui::View& v) {
                          // Hearts out of sight are left out, so the choice falls on one that can
                          // be tapped and not on a cell beyond the edge of the screen.
                          return v.accessibilityIdentifier() == "wallpapers.like" && ScreenHarness::isVisible(v);
                      })) {
                     // Each heart sits in a cell of its own, so frames compare only in a common
                     // coordinate space, here the window's.
                     const core::Rect frame = ScreenHarness::frameInWindow(*like);
                     if (!first) first = like;
                     const core::Rect best = ScreenHarness::frameInWindow(*first);
                     // The higher heart wins, and within a row the one further left: at (x 16, y
                     // 100) it beats (x 200, y 100), and both beat (x 16, y 300). The first
                     // candidate is compared with itself, which changes nothing.
                     if (frame.minY() < best.minY() || (frame.minY() == best.minY() && frame.minX() < best.minX()))
                         first = like;
                 }
                 return first;
             };
             // Both closures pick the heart by position, not by wallpaper. The check therefore
             // relies on the same wallpaper staying at the top left between start and holds;
             // scrolling or reordering in between would compare another one's heart.
             return ScreenWrite{"the first wallpaper liked or unliked",
                                [after, firstLike](ScreenHarness& h) {
                                    ui::View* like = firstLike(h);
                                    if (!like) return false;
                                    *after = ScreenHarness::symbolName(*like) == "heart.fill" ? "heart" : "heart.fill";
                                    return h.tap(like) && answered(h);
                                },
                                [after, firstLike](ScreenHarness& h) {
                                    const ui::View* like = firstLike(h);
                                    return like && ScreenHarness::symbolName(*like) == *after;
                                }};
         }()},
        {"team-manage",
         {"the team's name changed and saved",
          [](ScreenHarness& h) {
              ui::View* name = h.find<ui::TextField>();
              // The tap has to come first: replaceText is given no field, so it depends on the
              // focus this tap puts in the name field.
              if (!name || !h.tap(name)) return false;
              h.replaceText("契约测试战队");
              h.advance(0.5);
              return tapAndWait(h, "保存修改");
          },
          [](ScreenHarness& h) {
              // The field keeps what was typed either way: the badge takes the saved name's letter.
              const auto* name = h.find<ui::TextField>();
              // 契 is the first character of the name typed in start, so the two literals must
              // change together. It is sought with findByText and not findContainingText, because
              // a view showing the whole name contains that character as well.
              return name && name->text() == "契约测试战队" && h.findByText("契");
          }}},
        {"team-management",
         [] {
             // A member other than the captain removed: the name its row showed is gone.
             auto removed = std::make_shared<std::string>();
             // holds searches the whole screen for the removed name, not just the table. If
             // another view or a second member showed the same name, it would stay false although
             // the removal went through.
             return ScreenWrite{
                 "a member removed",
                 [removed](ScreenHarness& h) {
                     auto* table = h.find<ui::TableView>();
                     if (!table) return false;
                     // Walks section 0 from the top and acts on the first row that qualifies, so
                     // one run removes at most one member.
                     for (int row = 0; row < table->numberOfRows(0); ++row) {
                         // A null cell yields an empty detail and is skipped by the next check,
                         // which is why the name can be read from the cell further down without
                         // another test.
                         const auto cell = table->cellForRowAt({0, row});
                         const std::string detail =
                             cell ? ScreenHarness::text(*cell->detailTextLabel()).value_or("") : "";
                         // Passes over rows without a detail, the captain and invitations still
                         // pending. The captain is matched by prefix, so more text may follow 队长,
                         // while 邀请中 has to be the entire detail.
                         if (detail.empty() || detail.starts_with("队长") || detail == "邀请中") continue;
                         *removed = ScreenHarness::text(*cell->textLabel()).value_or("");
                         h.advance(0.5);
                         // An empty name stops the write before anything is removed, since holds
                         // could not check for it afterwards. The swipe then uses the action
                         // titled 移除 on exactly this row.
                         if (removed->empty() || !h.swipe(*table, {0, row}, "移除")) return false;
                         h.advance(0.5); // the confirmation comes up
                         // The confirmation's action carries the same title as the swipe action,
                         // so it is chosen through the alert and not by a tap on the title. Only
                         // this step is followed by the wait for the answer.
                         return h.chooseAlertAction("移除") && answered(h);
                     }
                     // Reached when no row qualifies, for example in a team of the captain and
                     // open invitations alone.
                     return false;
                 },
                 [removed](ScreenHarness& h) { return !removed->empty() && h.findByText(*removed) == nullptr; }};
         }()},
        {"steam",
         {"the binding removed",
          [](ScreenHarness& h) {
              // This tap only brings up the confirmation, so there is no answer to wait for yet;
              // the wait follows the choice of 解绑 in the alert.
              if (!h.tap("解绑 Steam")) return false;
              h.advance(0.5); // the confirmation comes up
              return h.chooseAlertAction("解绑") && answered(h);
          },
          [](ScreenHarness& h) { return h.shows("未绑定 Steam") && h.shows("去绑定 Steam"); }}},
        {"ai-tool-home-detail",
         {"a run of the tool",
          [](ScreenHarness& h) {
              // The typed text is expected back inside the output view. That view is checked by
              // its own id, so the same text still standing in the input does not count.
              return typeAndSend(h, h.findById("aiToolDetail.input"), "契约测试输入", h.findByText("提交"));
          },
          idHolds("aiToolDetail.output", "契约测试输入")}},
    };
    return writes;
}

const std::map<std::string_view, std::string_view>& writesLeftOut() {
    // One reason shared by many rows. The string_view points at a literal, which lives as long as
    // the program, so the copies in the static map remain valid after this local is gone.
    constexpr std::string_view aiForm =
        "an AI tool's form: its run is its one request, and it reads nothing that a held read could race";
    // The groups below serve the reader only, as the map sorts by name. A name entered twice would
    // silently keep just one of its reasons, and a screen that gains an entry in screenWrites()
    // should lose its row here.
    static const std::map<std::string_view, std::string_view> leftOut = {
        // Writes that answer on the device, by design.
        {"community", "the Community like answers on the device, by design; posts are written in the composer"},
        {"post-editor", "the composer: 存草稿 answers on the device, by design, and publishing leaves the screen"},
        {"register", "registration answers on the device, by design"},
        {"report", "the report form answers on the device, by design"},
        {"tournament-register", "the tournament registration form answers on the device, by design"},
        {"collections", "collections are kept on the device, by design"},
        {"other-user", "another user's samples answer on the device, by design; its message button opens the chat"},
        {"events", "joining an event answers on the device: the event centre's view model reads nothing"},
        {"privacy", "its switches are kept on the device, never sent"},
        // Writes whose answer leaves nothing on the screen for a read to overwrite.
        {"login", "signing in replaces the window's root: nothing of the form stays"},
        {"team-join", "a sign-up that went through leaves the screen, its submit held off: nothing of it stays "
                      "for a read to overwrite (TeamJoinViewControllerTests)"},
        {"order-confirm", "its write (the order) replaces the screen with the order list: nothing of the screen is "
                          "left to overwrite; a failed cart read orders nothing (OrderConfirmViewControllerTests)"},
        {"team-hall", "a join is answered with a toast and a fresh read of the list (a refresh), which drops the "
                      "reads before it"},
        {"points", "an exchange is answered with a toast and fresh reads of the balance and the products, which "
                   "drop the reads before them (the view model's tickets)"},
        {"points-mall", "a redemption is answered with a toast and a fresh read of the page, which drops the reads "
                        "before it (PointsMallViewControllerTests)"},
        {"tools", "a claim is answered with its code in an alert and a fresh read of the packs, which drops the "
                  "reads before it (the view model's tickets)"},
        {"coupons", "a claim takes the coupon off the claimable list, which the contract does not open (the own "
                    "coupons show first), and drops the reads begun before it (CouponListViewControllerTests "
                    "holds one over it; case (l) claims on the claimable list)"},
        {"products", "an add to the cart is answered with a toast: no card shows it for a read to overwrite"},
        {"product", "an add to the cart is answered with a toast and 立即购买 opens the order confirmation: the page "
                    "shows neither for a read to overwrite"},
        {"addresses", "a save or a default is answered with a fresh read of the list, which drops the reads before "
                      "it; a delete drops the reads out then and reads again (AddressListViewControllerTests holds "
                      "one over it)"},
        {"payment-method", "its pay order opens the pay page over it, and opened by name it has no package to "
                           "order, so its button sends nothing (PaymentMethodViewControllerTests make the order)"},
        {"edit-profile", "a save that went through closes the editor, its save held off meanwhile: nothing of the form "
                         "stays for a read to overwrite (EditProfileViewControllerTests)"},
        {"vip-packages", "a purchase that went through leaves the screen, no second one taken meanwhile: nothing of it "
                         "stays for a read to overwrite"},
        {"vip-renew", "its write (an order for the plan) opens the payment page and changes nothing that its read "
                      "(the plans) shows"},
        {"gift-center", "a claim is answered with a toast and a fresh read of both lists, which drops the reads before "
                        "it (the view model's ticket)"},
        {"feedback", "a feedback sent closes the form, a second send held off meanwhile, and changes nothing that "
                     "its read (the types) shows"},
        {"account-security", "its write (the password) changes nothing that its reads (the profile, the Steam "
                             "binding) show"},
        {"live-room", "its like and danmaku are answered with a toast, which no read shows; its follow only adds, "
                      "and the sample account follows the sample room's streamer already, so none is sent "
                      "(LiveRoomViewControllerTests make the follow over a held read)"},
        // Writes made on a screen that reads nothing a held read could race.
        {"forgot-password", "a form that reads nothing: a code or the new password is sent on the user's tap"},
        {"verify", "a form that reads nothing: the identity is sent on submit"},
        {"auth-apply", "a form that reads nothing: the application is sent on submit"},
        {"create-team", "a form that reads nothing: the call for team mates is sent on publish"},
        {"live-start", "the going-live form reads nothing before the user starts the live"},
        {"live-room-enhanced", "opened with its room, it reads nothing of its own that a danmaku or a gift could race"},
        {"team-matchmaking", "it reads nothing when opened or shown again: invitations follow the user's own search"},
        {"certification", "its submit needs both sides of an identity card picked from the photo library, which "
                          "the contract test does not pick (CertificationViewControllerTests submits)"},
        {"qr-scanner", "its confirmation follows a code the camera read (the test machine has none)"},
        {"live-list", "the list offers no write: a card opens its room, where likes and follows are made"},
        {"live-room-detail", "this screen has no way to the room: a gift chosen here is told as not sent, on the "
                             "device, and nothing it reads shows it"},
        {"ai-tool-workbench", aiForm},
        {"ai-text-summary", aiForm},
        {"ai-translate", aiForm},
        {"ai-translate-pro", aiForm},
        {"ai-translation", aiForm},
        {"ai-video-edit", aiForm},
        {"ai-voice-clone", aiForm},
        {"ai-voice", aiForm},
        {"ai-writing", aiForm},
        {"ai-summary", aiForm},
        {"ai-polish", aiForm},
        {"ai-programming", aiForm},
        {"ai-code-assistant", aiForm},
        {"ai-battle-analysis", aiForm},
        {"ai-chatbot", aiForm},
        {"ai-assistant", aiForm},
        {"ai-drawing", aiForm},
        {"ai-image", aiForm},
        {"ai-music", aiForm},
        {"ai-story", aiForm},
        {"ai-emotion", aiForm},
        {"ai-chat", "the service chat: opening it starts its session (a write) and it reads nothing after"},
        {"tasks", "its check-in is the one of the check-in screen's case (the sample account checks in once a "
                  "day) and its claims need a task the sample account has completed (TaskCenterViewControllerTests "
                  "make the check-in over a held read)"},
        {"recharge", "its write is a purchase that the device's store must approve, which the contract's harness "
                     "has no store to do (RechargePurchaseTests make it with a stand-in store)"},
        // No write the sample account can make.
        {"orders", "the sample account's one order is completed: no pay, cancel or refund is offered "
                   "(OrderListViewControllerTests makes them)"},
        {"my-orders", "the sample account's one order is completed: no cancel is offered "
                      "(MyOrdersViewControllerTests cancels)"},
        {"order", "the sample account's one order is completed: no payment is offered "
                  "(OrderDetailViewControllerTests makes it)"},
    };
    return leftOut;
}

} // namespace contract
