// Feeds arbitrary bytes as one of the files the app keeps for itself, as another program, a full
// disk or a crash could leave it: the first byte picks which (the settings, the keychain file
// store, the payment queue's transactions, the purchases' orders), the rest is the file. Each is
// read as the app reads it at start and then written once, as the app's next change would.
// Nothing may crash, leak or read out of bounds, and an order taken from the orders file names a
// transaction and an order.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Constants/AppConstants.h"
#include "FuzzStats.h"
#include "Services/CacheService.h"
#include "Services/StoreKitIAPService.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileKeychainBackend.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/TransactionStore.h"

namespace {

namespace fs = std::filesystem;

fuzzing::ReachedCount takenAsOwn("files read as the app's own (a token, transactions, orders, a setting)");

// A private home for the whole run, so that what the app's code finds there is the fuzz's alone;
// in memory where it can be, since every write of the app's files is flushed to the disk.
const fs::path& home() {
    static const fs::path folder = [] {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "orv-fuzz-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("ORV_HOME", pattern.c_str(), 1);
        return fs::path(pattern);
    }();
    return folder;
}

void removeHome() {
    std::error_code ignored;
    fs::remove_all(home(), ignored);
}

void readSettings(const fs::path& file) {
    core::UserDefaults defaults(file);
    if (defaults.object(CacheService::signedInFlagKey)) takenAsOwn.add();
    for (const char* key : {CacheService::signedInFlagKey, CacheService::remembersSessionKey, "deviceID", "x"}) {
        (void)defaults.boolValue(key);
        (void)defaults.integer(key);
        (void)defaults.doubleValue(key);
        (void)defaults.string(key);
        (void)defaults.stringArray(key);
    }
    defaults.setBool(CacheService::signedInFlagKey, true);
}

void readKeychain(const fs::path& file) {
    core::FileKeychainBackend store(file);
    if (store.copy(CacheService::keychainServiceName, std::string(AppConstants::tokenKey))) takenAsOwn.add();
    for (const char* account : {AppConstants::userKey, AppConstants::refreshTokenKey})
        (void)store.copy(CacheService::keychainServiceName, std::string(account));
    (void)store.copy("other", std::nullopt);
    (void)store.update(CacheService::keychainServiceName, std::string(AppConstants::tokenKey), "token");
}

void readTransactions(const fs::path& file) {
    const services::TransactionStore store(file);
    if (const auto contents = store.load(); contents && !contents->transactions.empty()) takenAsOwn.add();
    (void)store.update([](services::TransactionStore::Contents&) {});
    // The queue reads it as the app starts.
    services::PaymentQueue queue(file);
    (void)queue.transactions();
}

void readOrders(const fs::path& file) {
    services::PaymentQueue queue(home() / "empty-transactions.json");
    auto service = StoreKitIAPService::make(queue, file);
    if (!service->transactionOrders().empty()) takenAsOwn.add();
    for (const auto& [transaction, order] : service->transactionOrders())
        if (transaction.empty() || order <= 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        // Made before the removal is registered, so that it is removed before it is destroyed.
        (void)home();
        static const bool removedAtExit = std::atexit(removeHome) == 0;
        (void)removedAtExit;
        return 0;
    }
    const fs::path file = home() / "file.json";
    std::error_code ignored;
    for (const char* suffix : {"", ".corrupt", ".lock"}) fs::remove(file.string() + suffix, ignored);
    if (core::AtomicFile::write(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)))
        std::abort();
    switch (data[0] % 4) {
    case 0: readSettings(file); break;
    case 1: readKeychain(file); break;
    case 2: readTransactions(file); break;
    case 3: readOrders(file); break;
    }
    return 0;
}
