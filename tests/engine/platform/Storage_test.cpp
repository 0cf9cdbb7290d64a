// Files read through SDL's file abstraction: whole, byte for byte, or not at all with a reason.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Storage.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

namespace engine::testing {
namespace {

struct ReadCase {
    const char* name;
    enum { File, Folder, Missing } kind;
    // Written to disk and compared only when kind is File; the other kinds leave it empty.
    std::string bytes;
};

class StorageRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StorageRead, GivesTheWholeFileOrNothingWithAReason) {
    const ReadCase& c = GetParam();
    prefs_test::TempDir dir;
    const std::string path = dir.File("data");
    if (c.kind == ReadCase::File) prefs_test::WriteBytes(path, c.bytes);
    // Missing needs no step of its own: neither condition holds, so nothing is created at the
    // path.
    if (c.kind == ReadCase::Folder) std::filesystem::create_directory(path);
    std::string why;
    const auto read = Storage::ReadFile(path, &why);
    // A folder exists on disk yet must not count as readable, so a plain existence check would
    // fail here.
    EXPECT_EQ(Storage::CanRead(path), c.kind == ReadCase::File);
    if (c.kind == ReadCase::File) {
        // Must be an ASSERT: it ends the test before the next line dereferences a result that
        // holds nothing. For the Empty case it also demands a result holding an empty string,
        // distinct from a failed read.
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(*read, c.bytes);
    } else {
        EXPECT_FALSE(read);
        EXPECT_FALSE(why.empty());
    }
}

// Binary is 40000 + 3 + 3 = 40006 bytes. Its zeros come from the count constructor because a
// string built from a plain literal would stop at the first one. The names become test name
// suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, StorageRead,
                         ::testing::Values(ReadCase{"Text", ReadCase::File, "{\"scenes\": []}\n"},
                                           ReadCase{"Empty", ReadCase::File, ""},
                                           // Larger than one read, with zero bytes inside (a font).
                                           ReadCase{"Binary", ReadCase::File,
                                                    std::string(40000, 'x') + std::string(3, '\0') + "end"},
                                           ReadCase{"Folder", ReadCase::Folder, ""},
                                           ReadCase{"Missing", ReadCase::Missing, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine::testing
