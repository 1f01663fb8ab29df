/*
 * Checks loading of shared libraries at run time, using the system's math and zlib libraries as
 * ones that exist and an invented name as one that does not. A set of names is opened as a unit:
 * either every library loads and symbols are looked up across all of them, or the set fails and
 * every lookup gives null. Lookup may come without a prior call to open, and from several threads
 * at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/OnDemandLibraries.h"

using core::OnDemandLibraries;

namespace {

using Adler32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);

TEST(OnDemandLibrariesTest, OpensTheSetOnFirstUseAndFindsFunctionsInAnyOfIt) {
    OnDemandLibraries libraries({"libm.so.6", "libz.so.1"});
    ASSERT_TRUE(libraries.open().has_value());
    const auto adler32 = reinterpret_cast<Adler32>(libraries.symbol("adler32"));
    ASSERT_NE(adler32, nullptr);
    // The array holds ten bytes with its terminator, so the length 9 passed below leaves the
    // terminator out of the checksum. The 1 is the starting value of an Adler-32 sum.
    const unsigned char text[] = "Wikipedia";
    EXPECT_EQ(adler32(1, text, 9), 0x11E60398u); // the function itself, not a stand-in
    EXPECT_NE(libraries.symbol("cos"), nullptr);
    EXPECT_EQ(libraries.symbol("noSuchFunctionAnywhere"), nullptr);
}

TEST(OnDemandLibrariesTest, AMissingLibraryIsNamedAndNothingIsFound) {
    // Missing first, last, or alone: the whole set is unavailable, and says which library.
    for (const std::vector<std::string>& names :
         std::vector<std::vector<std::string>>{{"libOrvNoSuchLibrary.so.7"},
                                               {"libz.so.1", "libOrvNoSuchLibrary.so.7"},
                                               {"libOrvNoSuchLibrary.so.7", "libz.so.1"}}) {
        OnDemandLibraries libraries(names);
        const auto& opened = libraries.open();
        ASSERT_FALSE(opened.has_value());
        EXPECT_NE(opened.error().find("libOrvNoSuchLibrary.so.7"), std::string::npos) << opened.error();
        // Two of the three sets contain zlib, which does have this function, yet the lookup must
        // still fail because the set did not open.
        EXPECT_EQ(libraries.symbol("adler32"), nullptr);
        EXPECT_FALSE(libraries.open().has_value()); // asked again: the same answer
    }
}

TEST(OnDemandLibrariesTest, AFeatureWithoutItsLibraryIsReportedOnceByName) {
    OnDemandLibraries missing({"libOrvNoSuchLibrary.so.7"});
    // Capturing starts before the first question, since that is when the message is written. The
    // second question must add nothing to it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.usableFor("Sample pictures"));
    EXPECT_FALSE(missing.usableFor("Sample pictures"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[libraries] Sample pictures unavailable: "), std::string::npos) << said;
    EXPECT_NE(said.find("libOrvNoSuchLibrary.so.7"), std::string::npos) << said;
    // Searches again from one character past the first mention; npos means there was only one.
    EXPECT_EQ(said.find("Sample pictures", said.find("Sample pictures") + 1), std::string::npos)
        << "said twice: " << said;

    OnDemandLibraries present({"libz.so.1"});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(present.usableFor("Checksums"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OnDemandLibrariesTest, ThreadsAskingAtOnceAllGetTheFunction) {
    OnDemandLibraries libraries({"libz.so.1"});
    // Sized up front and never resized, so each thread writes its own element without a lock. The
    // joins come before the elements are read.
    std::vector<void*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = libraries.symbol("adler32"); });
    for (auto& thread : threads) thread.join();
    for (void* address : found) EXPECT_EQ(address, found.front());
    EXPECT_NE(found.front(), nullptr);
}

} // namespace
