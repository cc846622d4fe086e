// The needs list against Resources/: every sheet frame, file, font page, scene-file node and timeline
// animation the game asks for is there.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/art_support.h"
#include "content/needs_list.h"

namespace {

namespace fs = std::filesystem;
using needs::Kind;

// Gives the variable's value, or "." when it is unset or empty, so a path built from it is then
// relative to the working directory.
std::string envDir(const char* name) {
    const char* dir = std::getenv(name);
    return dir && *dir ? dir : ".";
}

std::string resourceRoot() { return envDir("QUILL_BINARY_DIR") + "/Resources"; }

// Binary mode keeps the bytes as stored, so a JSON error offset counts real file bytes. A file
// that can't be opened gives "", the same as an empty one; callers look the path up first.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A bare name as the game finds it: the first of the resource folders that holds it; "" when none does.
std::string findResource(const std::string& root, const std::string& name) {
    // The order of folders() decides which file wins when two folders hold the same name, so it
    // has to match the game's order for the tests to read the file the game reads.
    for (const std::string& folder : needs::folders()) {
        fs::path p = fs::path(root) / folder / name;
        // A directory of that name doesn't count, and the search goes on to the next folder.
        if (fs::is_regular_file(p)) return p.string();
    }
    return "";
}

// ---- scene files ----

struct SceneContent {
    // Empty when the whole tree was read. Once it is set, the two sets below may be only partly
    // filled, so check it before using them.
    std::string error;
    std::set<std::string> nodes;       // every node name of the tree, nested files included
    std::set<std::string> animations;  // the named animations of the file's own timeline
};

// Declared ahead because visit and readSceneInto call each other. rootName, when not null,
// replaces the name of the file's root node; nesting is the chain of files now being read,
// outermost first; own is true only for the file the caller asked for.
void readSceneInto(const std::string& root, const std::string& file, const std::string* rootName,
                   std::vector<std::string>& nesting, SceneContent& out, bool own);

// Adds the node's name, then goes down either into the file it nests or into its children.
// Anything that isn't a JSON object is skipped without an error.
void visit(const std::string& root, const rapidjson::Value& node, const std::string* nameOverride,
           std::vector<std::string>& nesting, SceneContent& out) {
    if (!node.IsObject()) return;
    // The override replaces the root's own name instead of joining it: an entry "renamed" that
    // nests a file with the root "inner_root" adds only "renamed".
    if (nameOverride) out.nodes.insert(*nameOverride);
    else if (node.HasMember("name") && node["name"].IsString()) out.nodes.insert(node["name"].GetString());
    auto kind = node.FindMember("kind");
    if (kind != node.MemberEnd() && kind->value.IsString() && std::string(kind->value.GetString()) == "SceneFile") {
        auto file = node.FindMember("file");
        if (file == node.MemberEnd() || !file->value.IsString()) {
            // nesting is never empty here, as readSceneInto pushes the file before it visits the
            // root; back() is the file that holds the faulty entry.
            out.error = nesting.back() + ": a nested scene file without its \"file\"";
            return;
        }
        std::string entryName;
        bool named = node.HasMember("name") && node["name"].IsString();
        if (named) entryName = node["name"].GetString();
        // An entry without a name passes null, so the nested root keeps the name from its own
        // file. A named entry has its name inserted twice, here and above, which the set absorbs.
        readSceneInto(root, file->value.GetString(), named ? &entryName : nullptr, nesting, out, false);
        // A nesting entry's subtree comes from the other file; a "children" array on the entry
        // itself is not read.
        return;
    }
    auto children = node.FindMember("children");
    // Children never get the override, which belongs to a nested file's root alone.
    if (children != node.MemberEnd() && children->value.IsArray())
        for (const rapidjson::Value& child : children->value.GetArray()) visit(root, child, nullptr, nesting, out);
}

void readSceneInto(const std::string& root, const std::string& file, const std::string* rootName,
                   std::vector<std::string>& nesting, SceneContent& out, bool own) {
    // After an error no further file is opened, though the callers may still walk the remaining
    // siblings.
    if (!out.error.empty()) return;
    // Only files still open count, so one file may be nested twice side by side. With a.csb
    // nesting b.csb and b.csb nesting a.csb, the chain is a, b when a is asked for again, and it
    // is refused; without this the recursion would not end.
    if (std::find(nesting.begin(), nesting.end(), file) != nesting.end()) {
        out.error = file + ": the file nests itself";
        return;
    }
    const std::string path = findResource(root, file);
    if (path.empty()) {
        out.error = file + ": not in any resource folder";
        return;
    }
    const std::string text = slurp(path);
    rapidjson::Document doc;
    // The flags accept comments and trailing commas, both of which plain JSON forbids.
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(text.c_str(), text.size());
    // The order matters: HasMember may only be called on an object, so the parse result and the
    // type are tested first.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("root")) {
        out.error = file + ": not a scene file (JSON error at offset " + std::to_string(doc.GetErrorOffset()) + ")";
        return;
    }
    // Pushed only for the time of the visit, so that a sibling entry finds the chain as it was.
    // The names are copied into the sets, so nothing points into doc after it is gone.
    nesting.push_back(file);
    visit(root, doc["root"], rootName, nesting, out);
    nesting.pop_back();
    auto animations = doc.FindMember("animations");
    // A nested file's animations are left out, since a name in them would not be one the outer
    // file's timeline can play.
    if (own && animations != doc.MemberEnd() && animations->value.IsArray())
        for (const rapidjson::Value& a : animations->value.GetArray())
            if (a.IsObject() && a.HasMember("name") && a["name"].IsString())
                out.animations.insert(a["name"].GetString());
}

SceneContent readScene(const std::string& root, const std::string& file) {
    SceneContent out;
    std::vector<std::string> nesting;
    readSceneInto(root, file, nullptr, nesting, out, true);
    return out;
}

// ---- fonts ----

// The page pictures a text ".fnt" names.
std::vector<std::string> fontPages(const std::string& text) {
    // The line must start with "page" and a space, so a face called "page" on the info line
    // doesn't match. The capture runs to the next quote, which keeps spaces in a file name. The
    // raw string needs its "re" delimiter because the pattern itself contains a parenthesis
    // followed by a quote.
    static const std::regex page(R"re(^page\s.*\bfile="([^"]*)")re");
    std::vector<std::string> pages;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, page)) pages.push_back(m[1].str());
    }
    return pages;
}

// ---- the list itself ----

bool extensionFits(Kind kind, const std::string& name) {
    // The name must be longer than the extension, so a bare ".png" is refused. The comparison is
    // case-sensitive.
    auto ends = [&](const char* ext) {
        const std::string e = ext;
        return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    // ".plist" fits both a sheet and a data file, so the extension alone doesn't tell the kinds
    // apart.
    switch (kind) {
        case Kind::Sheet: return ends(".plist");
        case Kind::Frame: return ends(".png");
        case Kind::Picture: return ends(".png") || ends(".jpg");
        case Kind::Font: return ends(".fnt");
        case Kind::Sound: return ends(".mp3");
        case Kind::SceneFile: return ends(".csb");
        case Kind::TileMap: return ends(".tmx");
        case Kind::Data: return ends(".json") || ends(".plist");
    }
    return false;
}

TEST(NeedsList, ExpandsPatternsOverTheirRanges) {
    struct Case {
        needs::Name name;
        std::vector<std::string> names;  // empty: refused
    };
    // "%02d" over "1..2,8..9" gives 01, 02, 08, 09. With two placeholders the first range is the
    // outer loop: fruit 1 runs through statuses 1 to 3 before fruit 2 starts. The last row is
    // refused although its three ranges match its three placeholders.
    const Case cases[] = {
        {{"egg.png", {}}, {"egg.png"}},
        {{"worm_eat_%02d.png", {"1..2,8..9"}},
         {"worm_eat_01.png", "worm_eat_02.png", "worm_eat_08.png", "worm_eat_09.png"}},
        {{"worm_dizzy_0%d.png", {"5..6"}}, {"worm_dizzy_05.png", "worm_dizzy_06.png"}},
        {{"play-%d.png", {"0..1"}}, {"play-0.png", "play-1.png"}},
        {{"ht_%.2d.png", {"3"}}, {"ht_03.png"}},
        {{"fruit_%d_status_%d.png", {"1..2", "1..3"}},
         {"fruit_1_status_1.png", "fruit_1_status_2.png", "fruit_1_status_3.png", "fruit_2_status_1.png",
          "fruit_2_status_2.png", "fruit_2_status_3.png"}},
        {{"level%d.tmx", {}}, {}},     // a range short
        {{"egg.png", {"1..2"}}, {}},   // a range too many
        {{"x_%d.png", {"5..1"}}, {}},  // backwards
        {{"x_%d.png", {"1-5"}}, {}},   // not a range
        {{"x_%s.png", {"1..2"}}, {}},  // only numbers
        {{"%d_%d_%d.png", {"1", "1", "1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.pattern);
        std::vector<std::string> got;
        std::string error;
        const bool ok = needs::expand(c.name, got, error);
        EXPECT_EQ(ok, !c.names.empty()) << error;
        if (ok) {
            EXPECT_EQ(got, c.names);
        } else {
            EXPECT_NE(error, "");
        }
    }
}

TEST(NeedsList, EntriesAreWellFormed) {
    // a name may be both a picture file and a sprite frame (the preloaded files and the sheets' frames)
    std::set<std::pair<std::string, Kind>> patterns;
    // Duplicates are found by pattern text and kind, not by expanded names: "x_%d.png" over 1..3
    // and a separate "x_2.png" would both pass.
    auto check = [&](Kind kind, const needs::Name& name) {
        std::vector<std::string> expanded;
        std::string error;
        EXPECT_TRUE(needs::expand(name, expanded, error)) << error;
        EXPECT_TRUE(extensionFits(kind, name.pattern)) << "\"" << name.pattern << "\" is no " << needs::kindName(kind);
        EXPECT_TRUE(patterns.emplace(name.pattern, kind).second)
            << "\"" << name.pattern << "\" is listed twice as a " << needs::kindName(kind);
    };
    for (const needs::Need& n : needs::resources()) {
        EXPECT_NE(n.kind, Kind::SceneFile) << n.name.pattern << ": scene files are listed with their nodes";
        check(n.kind, n.name);
    }
    for (const needs::SceneNeeds& s : needs::scenes()) {
        // Passed with no ranges, so a scene file name holding a "%d" fails to expand and is
        // reported.
        check(Kind::SceneFile, {s.file, {}});
        // A fresh set for each scene, as different scenes may use the same node name.
        std::set<std::string> nodes;
        for (const needs::Name& n : s.nodes) {
            std::vector<std::string> expanded;
            std::string error;
            EXPECT_TRUE(needs::expand(n, expanded, error)) << s.file << ": " << error;
            EXPECT_TRUE(nodes.insert(n.pattern).second) << s.file << ": node \"" << n.pattern << "\" is listed twice";
        }
        // Animation names are plain strings without ranges, so a smaller set size is enough to
        // show a repeat.
        std::set<std::string> animations(s.animations.begin(), s.animations.end());
        EXPECT_EQ(animations.size(), s.animations.size()) << s.file << ": an animation is listed twice";
    }
    EXPECT_EQ(needs::folders().size(), 8u);
}

// ---- the resources ----

TEST(NeedsResources, EveryFrameIsInALoadedSheet) {
    // Frames of all the shipped sheets are pooled, so a wanted frame may come from any of them.
    std::set<std::string> frames;
    for (const std::string& sheet : needs::names(Kind::Sheet)) {
        const art_test::Sheet s = art_test::readSheet(resourceRoot() + "/altas/" + sheet);
        EXPECT_EQ(s.error, "") << sheet;
        for (const art_test::SheetFrame& f : s.frames) frames.insert(f.name);
    }
    // Stops here when nothing was read; otherwise every wanted frame would fail with its own
    // message.
    ASSERT_FALSE(frames.empty()) << "no sheets under " << resourceRoot() << "/altas";
    const std::vector<std::string> wanted = needs::names(Kind::Frame);
    // A floor against a list that comes back nearly empty, which the loop below would pass without
    // complaint.
    EXPECT_GT(wanted.size(), 250u);
    for (const std::string& name : wanted) EXPECT_TRUE(frames.count(name)) << "no sprite frame \"" << name << "\"";
}

TEST(NeedsResources, EveryFileIsInAResourceFolder) {
    // Frame is the one kind left out: frames are entries inside sheets, not files, and have their
    // own test above.
    for (Kind kind : {Kind::Sheet, Kind::Picture, Kind::Font, Kind::Sound, Kind::SceneFile, Kind::TileMap, Kind::Data})
        for (const std::string& name : needs::names(kind)) {
            const std::string path = findResource(resourceRoot(), name);
            EXPECT_NE(path, "") << needs::kindName(kind) << " \"" << name << "\" is in no resource folder of "
                                << resourceRoot();
            // file_size throws for a path that doesn't exist, so the size is asked for only after
            // a hit.
            if (!path.empty()) {
                EXPECT_GT(fs::file_size(path), 0u) << path << " is empty";
            }
        }
}

TEST(NeedsResources, EveryFontHasItsPagePictures) {
    for (const std::string& name : needs::names(Kind::Font)) {
        const std::string path = findResource(resourceRoot(), name);
        if (path.empty()) continue;  // reported by EveryFileIsInAResourceFolder
        const std::vector<std::string> pages = fontPages(slurp(path));
        // Without this a font with no page lines would pass, as the loop below would have nothing
        // to check.
        EXPECT_FALSE(pages.empty()) << name << " names no page picture";
        for (const std::string& page : pages) {
            // the engine reads a page beside its font file
            const fs::path picture = fs::path(path).parent_path() / page;
            EXPECT_TRUE(fs::is_regular_file(picture)) << name << ": page \"" << page << "\" is missing";
            EXPECT_FALSE(art_test::readPng(picture.string()).empty()) << name << ": page \"" << page << "\" is no PNG";
        }
    }
}

TEST(NeedsResources, EverySceneFileHoldsTheNodesAndAnimationsTheCodeFinds) {
    for (const needs::SceneNeeds& scene : needs::scenes()) {
        SCOPED_TRACE(scene.file);
        if (findResource(resourceRoot(), scene.file).empty()) continue;  // reported by EveryFileIsInAResourceFolder
        const SceneContent content = readScene(resourceRoot(), scene.file);
        // Ends the whole test, not just this scene, because the sets are incomplete after an
        // error; scenes later in the list are then not checked in that run.
        ASSERT_EQ(content.error, "");
        // content.nodes includes nested files, so a node that lives in a nested file satisfies the
        // lookup too.
        for (const std::string& node : needs::nodeNames(scene))
            EXPECT_TRUE(content.nodes.count(node)) << scene.file << " has no node \"" << node << "\"";
        for (const std::string& animation : scene.animations)
            EXPECT_TRUE(content.animations.count(animation))
                << scene.file << " has no timeline animation \"" << animation << "\"";
    }
}

// ---- the scene reader on small files ----

class SceneReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("needs_scenes_" + std::to_string(::getpid()));
        // The reader looks only in needs::folders(), so both names created here must be on that
        // list for the tests below to find their files.
        fs::create_directories(root_ / "scenes");
        fs::create_directories(root_ / "bg");
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& folder, const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test reads it. The folder must already exist.
        std::ofstream(root_ / folder / name) << text;
    }
    fs::path root_;
};

TEST_F(SceneReader, FollowsNestedFilesAndTheirNewNames) {
    // inner.csb is nested twice, once with a name and once without, so one read covers both cases:
    // the first gives "renamed", the second "inner_root". It also shows that a repeat side by side
    // is no loop.
    write("scenes", "outer.csb",
          "// comments and trailing commas are allowed\n"
          "{ \"root\": { \"name\": \"outer\", \"children\": [\n"
          "    { \"kind\": \"Sprite\", \"name\": \"a\", \"children\": [ { \"name\": \"deep\" } ] },\n"
          "    { \"kind\": \"SceneFile\", \"file\": \"inner.csb\", \"name\": \"renamed\" },\n"
          "    { \"kind\": \"SceneFile\", \"file\": \"inner.csb\" },\n"
          "  ] },\n"
          "  \"animations\": [ { \"name\": \"open\", \"start\": 0, \"end\": 10 }, ] }\n");
    write("scenes", "inner.csb",
          "{ \"root\": { \"name\": \"inner_root\", \"children\": [ { \"name\": \"inner_child\" } ] },\n"
          "  \"animations\": [ { \"name\": \"inner_only\", \"start\": 0, \"end\": 5 } ] }");
    const SceneContent c = readScene(root_.string(), "outer.csb");
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.nodes, (std::set<std::string>{"outer", "a", "deep", "renamed", "inner_root", "inner_child"}));
    // a nested file's timeline runs on its own root, not on the file that nests it
    EXPECT_EQ(c.animations, (std::set<std::string>{"open"}));
}

TEST_F(SceneReader, RefusesLoopsMissingFilesAndBrokenJson) {
    write("scenes", "a.csb", R"({ "root": { "children": [ { "kind": "SceneFile", "file": "b.csb" } ] } })");
    write("scenes", "b.csb", R"({ "root": { "children": [ { "kind": "SceneFile", "file": "a.csb" } ] } })");
    write("scenes", "lost.csb", R"({ "root": { "children": [ { "kind": "SceneFile", "file": "none.csb" } ] } })");
    // Placed in "bg" rather than "scenes", so the lookup has to go past one folder to reach the
    // JSON error.
    write("bg", "broken.csb", R"({ "root": { "name": "x" )");
    EXPECT_NE(readScene(root_.string(), "a.csb").error.find("nests itself"), std::string::npos);
    EXPECT_NE(readScene(root_.string(), "lost.csb").error.find("none.csb: not in any resource folder"),
              std::string::npos);
    EXPECT_NE(readScene(root_.string(), "broken.csb").error.find("broken.csb: not a scene file"), std::string::npos);
    // Here the outermost file itself is missing, while lost.csb fails on a file it nests.
    EXPECT_NE(readScene(root_.string(), "absent.csb").error, "");
}

TEST(NeedsFonts, ReadsThePageLines) {
    // Pages come back in file order, and the space in "b b.png" survives.
    EXPECT_EQ(fontPages("info face=\"x\"\ncommon lineHeight=40 pages=2\npage id=0 file=\"a.png\"\n"
                        "page id=1 file=\"b b.png\"\nchar id=32 x=0\n"),
              (std::vector<std::string>{"a.png", "b b.png"}));
    EXPECT_TRUE(fontPages("info face=\"page\"\n").empty());
}

}  // namespace
