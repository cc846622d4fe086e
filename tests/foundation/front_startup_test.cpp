// A start of the desktop host that cannot work says why instead of showing a black
// window; a run reaches the level map from the loading screen by itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DisplayCheck.h"
#include "engine/testing/Harness.h"
#include "HostRun.h"
#include "engine/testing/Program.h"

namespace {

// Starts the host with `args`; `env` entries "NAME=value" are set, "NAME=" removed.
hostrun::HostRun host(const std::vector<std::string>& args, const std::string& log,
                      const std::vector<std::string>& env = {}) {
    return hostrun::runHost(args, log, env);
}

// Keeps the log and the save folder of the started host under the harness's writable path. The
// names are appended directly, so that path has to end in a slash.
struct StartUp : ::testing::Test {
    engine::testkit::Harness harness;
    std::string log() { return harness.writablePath() + "host.log"; }
    std::string saves() { return harness.writablePath() + "saves"; }
};

TEST_F(StartUp, AResourceFolderWithoutTheGamesFilesStopsNamingThem) {
    std::string empty = harness.writablePath() + "empty";
    mkdir(empty.c_str(), 0755);
    // The folder exists but holds nothing, so the complaint must be about the files; the second
    // run below names a folder that is not there at all.
    engine::testkit::ProgramRun r = host({"--headless", "1", "--resources", empty, "--writable", saves()}, log());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("lacks the game's files: data/e_g.json"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/LoadingScene.csb"), std::string::npos) << r.output;
    // The exit status and the missing scene line together show that the host stopped before the
    // game ran.
    EXPECT_EQ(r.output.find("first scene running"), std::string::npos) << r.output;

    engine::testkit::ProgramRun gone =
        host({"--headless", "1", "--resources", empty + "/nowhere", "--writable", saves()}, log());
    EXPECT_EQ(gone.status, 1) << gone.output;
    EXPECT_NE(gone.output.find("'" + empty + "/nowhere' does not exist"), std::string::npos) << gone.output;
}

TEST_F(StartUp, AFolderThatCannotBeWrittenIsToldAndTheGameStillRuns) {
    // A folder cannot be created below a plain file, whoever runs the test; permission bits would
    // not stop root.
    std::string file = harness.writablePath() + "plain-file";
    // The temporary stream is closed at the end of this statement, so the file is there before the
    // host starts.
    std::ofstream(file) << "x";
    engine::testkit::ProgramRun r = host({"--headless", "0.2", "--writable", file + "/saves"}, log());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("progress will not be saved"), std::string::npos) << r.output;
}

TEST_F(StartUp, NoDisplayWithoutHeadlessIsAnError) {
    engine::testkit::ProgramRun r =
        host({"--writable", saves()}, log(), {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
    // A driver is named in the environment here, so the refusal for an unseen window does not
    // apply, as the "x11" row of the table below shows. The failure is reported from opening the
    // window instead.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no window could be opened"), std::string::npos) << r.output;
}

TEST(DisplayCheck, AnUnseenWindowIsTakenOnlyWhenAskedFor) {
    // The first three columns are what the environment asks for, the fourth is the driver that was
    // chosen. An "offscreen" choice is refused when no driver was asked for, but accepted when the
    // first column names it.
    const struct {
        const char* videoDriver;
        const char* display;
        const char* wayland;
        const char* chosen;
        const char* refusal;  // a part of what is said, "" for none
    } cases[] = {
        {"", ":0", "", "", ""},
        {"", ":0", "", "x11", ""},
        {"", "", "wayland-0", "wayland", ""},
        {"", "", "", "", "no display found"},
        {"", "", "", "offscreen", "no display found"},
        {"", ":99", "", "offscreen", "the display ':99' could not be opened"},
        {"", ":99", "", "dummy", "the display ':99' could not be opened"},
        {"offscreen", "", "", "offscreen", ""},
        {"dummy", "", "", "", ""},
        {"x11", "", "", "", ""},  // asked for: SDL says itself that it cannot
    };
    for (const auto& c : cases) {
        DisplayEnvironment env{c.videoDriver, c.display, c.wayland, c.chosen};
        std::string said = windowRefusal(env);
        SCOPED_TRACE(std::string(c.videoDriver) + "|" + c.display + "|" + c.wayland + "|" + c.chosen + ": " + said);
        // Silence needs its own comparison: searching for an empty text succeeds in every string,
        // so the check below would pass whatever was said.
        if (!*c.refusal) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_NE(said.find(c.refusal), std::string::npos);
        EXPECT_NE(said.find("--headless SECONDS"), std::string::npos) << "says how to run without a window";
    }
}

TEST_F(StartUp, NoDisplayAndNoDriverAskedForStopsAndSaysHowToRunHeadless) {
    // The empty value becomes the entry "DISPLAY=", which removes the variable; ":987" names a
    // display that is expected not to answer.
    for (const char* display : {"", ":987"}) {
        SCOPED_TRACE(display);
        engine::testkit::ProgramRun r =
            host({"--writable", saves()}, log(),
                 {"SDL_VIDEODRIVER=", "DISPLAY=" + std::string(display), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.status, 1) << r.output;
        // The two cases must be told apart: a display that was named but failed gets "could not be
        // opened", an absent one "no display found".
        EXPECT_NE(r.output.find(*display ? "could not be opened" : "no display found"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless SECONDS"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("first scene running"), std::string::npos) << r.output;
    }
}

TEST_F(StartUp, ThePlayScriptWithoutADisplayStopsBeforeItBuilds) {
    // Starts the script itself instead of the host, with all three display settings removed. The
    // message about the display shows which check ended it.
    engine::testkit::ProgramRun r =
        engine::testkit::runProgram(engine::testkit::Harness::sourceDir() + "scripts/play", {}, log(),
                                    {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "QUILL_PLAY_BUILD=/nowhere"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scripts/play --headless SECONDS"), std::string::npos) << r.output;
}

TEST_F(StartUp, AHeadlessRunGoesFromTheLoadingScreenToTheMap) {
    // The 8 is in seconds and has to cover the whole loading screen and the change to the map. The
    // run then ends by itself with status 0.
    engine::testkit::ProgramRun r = host({"--headless", "8", "--writable", saves()}, log());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("################## currentNum=200"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("host: hideAd"), std::string::npos) << "the map hides the banner";
}

}  // namespace

namespace {

// Goes on one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Splits at line feeds and drops empty lines: "a\n\nb" gives "a" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed; it then reaches to the end of the text.
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// From the loading screen to the map: the terminal has the start-up lines, the log file the trace.
TEST_F(StartUp, TheTerminalStaysQuietAndTheLogFileHasTheTrace) {
    std::string folder = saves() + "/";
    // The folder has to exist before the two old logs are written, since a file stream creates no
    // folders. Without them the checks that the old lines are gone would pass for nothing.
    mkdir(folder.c_str(), 0755);
    std::ofstream(folder + "quillonde.log") << "a line of the start before\n";
    std::ofstream(folder + "quillonde.log.1") << "an older half\n";

    hostrun::HostRun r = host({"--headless", "8", "--writable", saves()}, log());
    ASSERT_EQ(r.status, 0) << r.output;
    // An exact count, so a trace that is cut short or written twice fails. The same number is
    // expected from the verbose run below.
    EXPECT_EQ(count(r.logFile, "################## currentNum="), 202u);
    EXPECT_NE(r.logFile.find("host: hideAd"), std::string::npos);
    EXPECT_NE(r.logFile.find("Call gettimeofday"), std::string::npos);
    EXPECT_EQ(r.logFile.find("a line of the start before"), std::string::npos) << "replaced at the start";
    EXPECT_EQ(r.logFile.find("an older half"), std::string::npos);
    // the start-up lines are in the file too
    EXPECT_NE(r.logFile.find("quillonde: first scene running"), std::string::npos);

    EXPECT_NE(r.terminal.find("quillonde: the game's log is in " + folder + "quillonde.log"), std::string::npos)
        << r.terminal;
    EXPECT_NE(r.terminal.find("quillonde: first scene running"), std::string::npos) << r.terminal;
    const std::vector<std::string> startUp = {"quillonde: ", "D/main: ", "purchase update: "};
    std::vector<std::string> terminal = linesOf(r.terminal);
    // Limits the amount as well as the kind of output: a flood of lines with a known prefix would
    // pass the loop below.
    EXPECT_LE(terminal.size(), 10u) << r.terminal;
    for (const std::string& line : terminal) {
        bool known = false;
        // A line is accepted if it begins with any one of the prefixes; finding the prefix further
        // along does not count.
        for (const std::string& prefix : startUp) known = known || line.rfind(prefix, 0) == 0;
        EXPECT_TRUE(known) << "not a start-up line: " << line;
    }

    // Uses the save folder of the first run, whose log is still there. Appending to it would give
    // 404 of the currentNum lines in the file instead of 202.
    hostrun::HostRun verbose = host({"--headless", "8", "--writable", saves(), "--verbose"}, log());
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_EQ(count(verbose.terminal, "################## currentNum="), 202u);
    EXPECT_NE(verbose.terminal.find("host: hideAd"), std::string::npos);
    EXPECT_EQ(count(verbose.logFile, "################## currentNum="), 202u) << "one start's lines only";
}

TEST_F(StartUp, HelpSaysWhereTheLogGoes) {
    // Neither a run time nor a save folder is given, so help has to work without them and still
    // end with status 0.
    hostrun::HostRun r = host({"--help"}, log());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--verbose"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("quillonde.log"), std::string::npos) << r.output;
}

}  // namespace
