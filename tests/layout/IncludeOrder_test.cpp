/*
 * Tries out the include-order rules on invented folders instead of the real source tree. The table
 * cases hand CheckOrder a single include each, two tests cover shared headers, one feeds plain
 * text to ParseIncludes, and the last writes a small tree to disk and passes what ScanTree finds
 * there on to CheckOrder. SmallRules supplies the tiers wherever CheckOrder is called, so a change
 * there shifts those expected results.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layout/IncludeOrder.h"

namespace {

using layout::CheckOrder;
using layout::Include;
using layout::Rules;

// Three tiers, the middle one holding two folders that may include each other.
Rules SmallRules() {
    Rules r;
    r.tiers = {{"base"}, {"left", "right"}, {"top"}};
    r.shared = {"top/Kind.h"};
    return r;
}

// One include, from `file` to `target`, and whether SmallRules lets it pass. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits or underscores.
struct Case {
    const char* name;
    const char* file;
    const char* target;
    bool allowed;
};

// A path belongs to a folder only if a slash follows the folder's name: "topping/X.h" starts with
// "top" but goes on with "p", so it lies in no tier and is not judged.
const Case kCases[] = {
    {"OwnFolder", "left/A.cpp", "left/A.h", true},
    {"LowerFolder", "top/T.h", "base/B.h", true},
    {"SameTier", "left/A.cpp", "right/R.h", true},
    {"LibraryOrUnlistedFolder", "base/B.cpp", "elsewhere/X.h", true},
    {"UpperFolder", "base/B.cpp", "left/A.h", false},
    {"TwoTiersUp", "base/B.h", "top/T.h", false},
    {"FromAHeaderToo", "left/A.h", "top/T.h", false},
    {"SharedHeaderFromBelow", "base/B.cpp", "top/Kind.h", true},
    {"NestedFolderCountsAsItsFolder", "base/sub/S.cpp", "top/deep/D.h", false},
    {"FolderNameIsNotAPrefixMatch", "base/B.cpp", "topping/X.h", true},
};

class IncludeOrderCase : public ::testing::TestWithParam<Case> {};

TEST_P(IncludeOrderCase, JudgesTheIncludeByTier) {
    const Case& c = GetParam();
    // With no file set passed, the search for missing shared headers stays off and cannot add to
    // the result.
    const auto violations = CheckOrder({{c.file, 3, c.target}}, SmallRules());
    if (c.allowed) {
        EXPECT_TRUE(violations.empty()) << layout::Describe(violations.front());
    } else {
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0].file, c.file);
        EXPECT_EQ(violations[0].line, 3);
        EXPECT_EQ(violations[0].target, c.target);
    }
}

INSTANTIATE_TEST_SUITE_P(Includes, IncludeOrderCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IncludeOrder, SharedHeaderMayNotIncludeAboveItsOwnFolder) {
    Rules r = SmallRules();
    r.shared.insert("left/Record.h");
    const auto violations =
        CheckOrder({{"left/Record.h", 5, "top/Kind.h"}, {"left/Record.h", 6, "base/B.h"}}, r);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].target, "top/Kind.h");
    EXPECT_NE(violations[0].why.find("shared header"), std::string::npos) << violations[0].why;
}

TEST(IncludeOrder, SharedHeaderThatIsNotInTheTreeIsReported) {
    // The set must not be empty, since CheckOrder skips the search for missing headers then.
    const auto violations = CheckOrder({}, SmallRules(), {"base/B.h"});
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].file, "top/Kind.h");
}

TEST(IncludeOrder, ParsesQuotedIncludesWithTheirLines) {
    // The last two lines must not count: the pattern allows only blanks before the "#", so a
    // comment or a string literal in front of it prevents a match.
    const std::string text = "#pragma once\n"
                             "#include <vector>\n"
                             "#include \"base/B.h\"\n"
                             "  #  include \"left/A.h\" // spaced\n"
                             "// #include \"top/T.h\"\n"
                             "const char* s = \"#include \\\"top/T.h\\\"\";\n";
    const auto includes = layout::ParseIncludes("right/R.h", text);
    ASSERT_EQ(includes.size(), 2u);
    EXPECT_EQ(includes[0].target, "base/B.h");
    EXPECT_EQ(includes[0].line, 3);
    EXPECT_EQ(includes[1].target, "left/A.h");
    EXPECT_EQ(includes[1].line, 4);
    EXPECT_EQ(includes[1].file, "right/R.h");
}

// The whole check, scan included, over a small tree on disk with one upward include.
TEST(IncludeOrder, FailsOnATreeWithAnUpwardInclude) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "gs_include_order_fixture";
    // Leftovers of a run that broke off would show up in the scanned file set.
    fs::remove_all(root);
    // A file stream does not create missing folders, so they are made first.
    auto write = [&](const char* path, const char* text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("base/B.h", "#pragma once\n");
    write("base/B.cpp", "#include \"base/B.h\"\n\n#include \"top/T.h\"\n");
    write("top/T.h", "#pragma once\n#include \"base/B.h\"\n");
    write("top/Kind.h", "#pragma once\n");
    // Left out of the scan because of its extension; otherwise it would appear in `files`.
    write("top/notes.txt", "#include \"top/T.h\"\n");

    std::set<std::string> files;
    // "left" and "right" do not exist on disk, and ScanTree passes over them.
    const auto includes = layout::ScanTree(root, {"base", "left", "right", "top"}, &files);
    EXPECT_EQ(files, (std::set<std::string>{"base/B.cpp", "base/B.h", "top/Kind.h", "top/T.h"}));
    const auto violations = CheckOrder(includes, SmallRules(), files);
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(layout::Describe(violations[0]), "base/B.cpp:3 includes top/T.h: top is above base");
    fs::remove_all(root);
}

} // namespace
