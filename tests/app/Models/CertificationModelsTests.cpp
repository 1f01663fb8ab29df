/*
 * Checks how certification applications, levels and status records are read from JSON, and how
 * their raw codes and texts become enum values. Most tests pass JSON text through readRecord with
 * the reader of one type, then ask the resulting object for a derived value such as its state or
 * badge level. Tables of accepted and refused texts mark where a reader gives up on a whole
 * record, and two checks go the other way and look at which keys are written.
 */
#include <gtest/gtest.h>

#include "Models/CertificationModels.h"
#include "RecordReading.h"

using namespace recordreading;

namespace {

// Completes an application record around the members a test cares about. The fixed part ends in a
// comma, so `members` must hold at least one member, as JSON text without outer braces; an empty
// text would leave a trailing comma, which is not valid JSON.
std::string application(const std::string& members) {
    return R"({"id":11,"user_id":7,"created_at":"2024-05-01","updated_at":"2024-05-02",)" + members + "}";
}

TEST(CertificationModelsTest, StatusCodesMapToStatesWithPendingForTheRest) {
    struct Case {
        int status;
        AuthApplicationStatus state;
        const char* text;
    };
    // Codes 0 to 4 have a state of their own. The codes 9 and -1 have none, yet the record still
    // reads and shows as pending, so an unfamiliar number does not cost the user the record.
    const Case cases[] = {
        {0, AuthApplicationStatus::pending, "待审核"},  {1, AuthApplicationStatus::reviewing, "审核中"},
        {2, AuthApplicationStatus::approved, "已通过"}, {3, AuthApplicationStatus::rejected, "已驳回"},
        {4, AuthApplicationStatus::frozen, "已冻结"},   {9, AuthApplicationStatus::pending, "待审核"},
        {-1, AuthApplicationStatus::pending, "待审核"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.status);
        auto read = readRecord<AuthApplicationItem>(
            application(R"("auth_type":"gold","status_text":"x","status":)" + std::to_string(row.status)),
            readAuthApplicationItem);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->authStatus(), row.state);
        EXPECT_STREQ(displayText(read->authStatus()), row.text);
    }
    // The bare mapping reports an unknown code as no value. The fallback to pending therefore
    // belongs to authStatus(), and moving it into the mapping would break this line.
    EXPECT_EQ(authApplicationStatusFromRawValue(5), std::nullopt);
}

TEST(CertificationModelsTest, TypeTextMapsToABadgeLevelIgnoringCase) {
    struct Case {
        const char* text;
        AuthType level;
    };
    // Only letter case is forgiven. "GOLD" gives gold, but a space before or after the word gives
    // none, since the text is not trimmed.
    const Case cases[] = {{"gold", AuthType::gold}, {"Gold", AuthType::gold},  {"GOLD", AuthType::gold},
                          {"Blue", AuthType::blue}, {" gold", AuthType::none}, {"gold ", AuthType::none},
                          {"", AuthType::none},     {"none", AuthType::none},  {"platinum", AuthType::none}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        auto read = readRecord<AuthApplicationItem>(
            application(std::string(R"("status":2,"auth_type":")") + row.text + "\""), readAuthApplicationItem);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->authTypeValue(), row.level);
    }
    // The table above has no yellow, purple or red, so this round trip is what covers their texts.
    for (AuthType level : {AuthType::yellow, AuthType::gold, AuthType::purple, AuthType::red, AuthType::blue})
        EXPECT_EQ(authTypeFromRawValue(rawString(level)), level);
    // The text of none does not map back to a level, so a caller of the mapping must expect
    // nullopt even for a text that rawString produced.
    EXPECT_EQ(authTypeFromRawValue(rawString(AuthType::none)), std::nullopt);
}

TEST(CertificationModelsTest, ApplicationsReadTheirMaterialsAndReviewWhole) {
    auto approved = readRecord<AuthApplicationItem>(
        application(
            R"("auth_type":"gold","status":2,"review_note":"资料齐全","materials":{"id_front":"a.png"},"reviewed_at":null)"),
        readAuthApplicationItem);
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->rejectReason(), "资料齐全") << "the note, whatever the status";
    EXPECT_EQ(approved->materials, (std::map<std::string, std::string>{{"id_front", "a.png"}}));
    EXPECT_FALSE(approved->reviewedAt);

    // One material that is not text, here count as 2, refuses the whole application, while null
    // materials are fine. The texts passed by c_str() belong to temporaries that live until this
    // call ends; built in a separate variable first, the table would keep dangling pointers.
    expectReadOutcomes<AuthApplicationItem>(
        readAuthApplicationItem,
        {
            {application(R"("auth_type":"gold","status":0,"materials":{"id_front":"a.png","count":2})").c_str(), false},
            {application(R"("auth_type":"gold","status":0,"materials":null)").c_str(), true},
            {R"({"id":11,"user_id":7,"auth_type":"gold","status":0,"created_at":"2024-05-01"})", false},
        });
    EXPECT_FALSE(
        readRecord<AuthApplicationItem>(application(R"("auth_type":"gold","status":0)"), readAuthApplicationItem)
            ->rejectReason());
}

TEST(CertificationModelsTest, LevelsKeepTheirOptionalListsOut) {
    auto level = readRecord<AuthLevelItem>(
        R"({"id":1,"name":"金色认证","level":2,"description":"d","requirements":null})", readAuthLevelItem);
    ASSERT_TRUE(level);
    // The null requirements and the privileges that were never sent must both leave no key, so
    // exactly the four required ones remain.
    EXPECT_EQ(keysOf(writtenRecord(*level, writeAuthLevelItem)),
              (std::set<std::string>{"id", "name", "level", "description"}));
    // The rows refuse a missing level, a list sent as plain text, and a list with one entry that
    // is not text.
    expectReadOutcomes<AuthLevelItem>(
        readAuthLevelItem, {
                               {R"({"id":1,"name":"n","description":"d"})", false},
                               {R"({"id":1,"name":"n","level":2,"description":"d","privileges":"all"})", false},
                               {R"({"id":1,"name":"n","level":2,"description":"d","requirements":["a",1]})", false},
                           });
}

} // namespace

TEST(CertificationModelsTest, PersonalCertificationStateFromItsFlags) {
    struct Case {
        const char* json;
        std::optional<CertificationStatus> status; // none: not a status record
    };
    // is_certified outranks has_pending: with both true the result is verified. A value of the
    // wrong kind, such as 1 or "true" for a flag, refuses the record instead of counting as no.
    const Case cases[] = {
        {R"({"is_certified":true,"has_pending":true})", CertificationStatus::verified},
        {R"({"is_certified":true})", CertificationStatus::verified},
        {R"({"has_pending":true})", CertificationStatus::pending},
        {R"({"is_certified":false,"has_pending":true})", CertificationStatus::pending},
        {R"({"is_certified":false,"has_pending":false})", CertificationStatus::notVerified},
        // Neither flag said yes, also when the status leaves them out: not verified.
        {R"({"is_certified":null,"has_pending":false})", CertificationStatus::notVerified},
        {R"({})", CertificationStatus::notVerified},
        {R"({"auth_type":"personal","verified_at":"2024-05-01 10:00:00","pending_auth_type":null})",
         CertificationStatus::notVerified},
        {R"({"is_certified":1})", std::nullopt},
        {R"({"has_pending":"true"})", std::nullopt},
        {R"({"verified_at":20240501})", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.json);
        auto read = readRecord<CertificationStatusResponse>(row.json, readCertificationStatusResponse);
        // Rows without a status must fail to read. Because both sides have to agree here,
        // row.status is known to hold a value wherever it is dereferenced below.
        ASSERT_EQ(read.has_value(), row.status.has_value());
        if (read) {
            EXPECT_EQ(read->resolvedStatus(), *row.status);
        }
    }

    // Only the second and fourth arguments carry a value, so just their two keys may appear. The
    // comparison is on the text, so key order counts too.
    const CertificationStatusResponse written(std::nullopt, true, std::nullopt, "gold", std::nullopt);
    EXPECT_EQ(JsonObjectWriter::write(written, writeCertificationStatusResponse),
              R"({"has_pending":true,"pending_auth_type":"gold"})")
        << "absent fields are left out";
}
