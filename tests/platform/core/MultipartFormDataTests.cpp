/*
 * Checks the bytes of a multipart/form-data body, the refusal of text that would break its
 * structure, and the making of boundaries. Parts are added one at a time and each add tells
 * whether it was accepted; body() then gives the accepted parts with the closing boundary after
 * them. Names, field values, file names and content types are checked for characters that could
 * end a header or start a part, while file bytes go in unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "platform/core/MultipartFormData.h"

using core::MultipartFormData;

namespace {

// "Boundary-" and a version-4 UUID in upper-case hexadecimal: 8-4-4-4-12 digits.
bool isBoundaryShape(std::string_view text) {
    constexpr std::string_view prefix = "Boundary-";
    if (!text.starts_with(prefix)) return false;
    const std::string_view uuid = text.substr(prefix.size());
    if (uuid.size() != 36) return false;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        // Groups of 8-4-4-4-12 digits put the dashes at 8, 13, 18 and 23 in a text of 36
        // characters.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    // Index 14 starts the third group and holds the version. Index 19 starts the fourth, where the
    // two top bits are 1 and 0, which leaves 8, 9, A or B.
    return uuid[14] == '4' && std::string_view("89AB").find(uuid[19]) != std::string_view::npos;
}

TEST(MultipartFormDataTest, LaysOutFieldsThenFilesBetweenBoundaries) {
    MultipartFormData form("Boundary-XYZ");
    ASSERT_TRUE(form.addField("type", "general"));
    ASSERT_TRUE(form.addField("名称", "头像 ✓"));
    // Holds a NUL, a line break and most of the boundary, to show that file content is neither cut
    // nor escaped. The length is passed because a C string would end at the NUL.
    const std::string bytes("\xff\xd8\x00\r\n--Boundary-XY\xff\xd9", 19);
    ASSERT_TRUE(form.addFile("file", "image.jpg", "image/jpeg", bytes));

    const std::string expected = "--Boundary-XYZ\r\n"
                                 "Content-Disposition: form-data; name=\"type\"\r\n\r\n"
                                 "general\r\n"
                                 "--Boundary-XYZ\r\n"
                                 "Content-Disposition: form-data; name=\"名称\"\r\n\r\n"
                                 "头像 ✓\r\n"
                                 "--Boundary-XYZ\r\n"
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
                                 "Content-Type: image/jpeg\r\n\r\n" +
                                 bytes + "\r\n--Boundary-XYZ--\r\n";
    EXPECT_EQ(form.body(), expected);
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=Boundary-XYZ");

    // An empty file still makes a full part: the blank line after its headers is followed directly
    // by the line break that belongs to the next boundary.
    MultipartFormData fileOnly("B");
    ASSERT_TRUE(fileOnly.addFile("file", "avatar.jpg", "image/jpeg", ""));
    EXPECT_EQ(fileOnly.body(), "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"
                               "Content-Type: image/jpeg\r\n\r\n\r\n--B--\r\n");
}

TEST(MultipartFormDataTest, RefusesTextThatCouldForgeHeadersOrParts) {
    struct Case {
        const char* name;
        const char* value;
        const char* fileName;
        const char* contentType;
    };
    // The third row shows the danger: with boundary B its value would close the field and open a
    // second part named admin. A single carriage return, line feed or quote is enough for a
    // refusal.
    const Case refused[] = {
        {"na\"me", "v", nullptr, nullptr},
        {"name\r\n", "v", nullptr, nullptr},
        {"name", "line\r\n--B\r\nContent-Disposition: form-data; name=\"admin\"", nullptr, nullptr},
        {"name", "a\nb", nullptr, nullptr},
        {"name", "say \"hi\"", nullptr, nullptr},
        {"file", nullptr, "evil.jpg\"; name=\"other", "image/jpeg"},
        {"file", nullptr, "a\rb.jpg", "image/jpeg"},
        {"file", nullptr, "a.jpg", "image/jpeg\r\nX-Evil: 1"},
    };
    for (const auto& c : refused) {
        MultipartFormData form("B");
        // A row with a value is tried as a field, and one without as a file, so the unused
        // pointers stay null and are not passed on.
        const auto result =
            c.value ? form.addField(c.name, c.value) : form.addFile(c.name, c.fileName, c.contentType, "x");
        EXPECT_FALSE(result) << c.name << " / " << (c.value ? c.value : c.fileName);
        // A form without parts consists of the closing boundary alone, so this text proves that no
        // half-written part was left.
        EXPECT_EQ(form.body(), "--B--\r\n") << "a refused part adds nothing";
    }
    // A NUL would cut the value short at a server that reads C strings.
    MultipartFormData form("B");
    // The explicit lengths carry the text past the NUL; built from a plain C string, the view
    // would end at admin and be accepted.
    EXPECT_FALSE(form.addField("nickname", std::string_view("admin\0 (guest)", 14)));
    EXPECT_FALSE(form.addField(std::string_view("nick\0name", 9), "v"));
    EXPECT_EQ(form.body(), "--B--\r\n");
}

TEST(MultipartFormDataTest, BoundariesAreFreshUpperCaseUUIDs) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto boundary = MultipartFormData::makeBoundary();
        EXPECT_TRUE(isBoundaryShape(boundary)) << boundary;
        seen.insert(boundary);
    }
    // A set drops repeated entries, so 200 entries mean that no boundary came up twice.
    EXPECT_EQ(seen.size(), 200u);
    // A form built without a boundary makes its own, and two such forms must not share one.
    EXPECT_NE(MultipartFormData().boundary(), MultipartFormData().boundary());
}

} // namespace
