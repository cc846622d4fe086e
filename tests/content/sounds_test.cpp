// The sounds in Resources/mp3/ and the synthesiser that makes them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/scratch_dir.h"
#include "engine/testing/Program.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, not an error, so callers either check that
// the file exists first or let the empty data fail in the scan. Stream buffer iterators copy raw
// bytes, where formatted ones would skip whitespace values.
std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `ok` stays false until the whole file has been walked, and `error` then holds the reason.
// `seconds` is set only for a good file. `mono` starts true because the scan ANDs each frame into
// it, so one frame in another channel mode clears it for good.
struct Mp3Info {
    bool ok = false;
    std::string error;
    int frames = 0, sampleRate = 0, minKbps = 0, maxKbps = 0;
    bool mono = true;
    double seconds = 0;
};

// Walks the whole file frame by frame: an optional ID3v2 tag, then nothing but valid
// Layer III frames up to the end (or an ID3v1 tag).
Mp3Info scanMp3(const std::vector<unsigned char>& d) {
    // Both bitrate tables are indexed by the header's four-bit field: the first for MPEG-1 Layer
    // III, the second for MPEG-2 and 2.5. They stop at index 14, so index 15 must be refused
    // before the lookup.
    static const int kbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    Mp3Info info;
    size_t at = 0;
    if (d.size() >= 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3') {
        // The tag size is stored in four bytes of seven bits each. Bytes 0, 0, 2, 1 give 2 * 128 +
        // 1 = 257, so the first frame is looked for at 10 + 257 = 267, or 277 when the flag for a
        // ten-byte footer is set. A size reaching past the end skips the loop and is reported as a
        // cut file.
        size_t size =
            (size_t(d[6] & 0x7F) << 21) | (size_t(d[7] & 0x7F) << 14) | (size_t(d[8] & 0x7F) << 7) | (d[9] & 0x7F);
        at = 10 + size + ((d[5] & 0x10) ? 10 : 0);
    }
    long samples = 0;
    while (at < d.size()) {
        // An ID3v1 tag is exactly the last 128 bytes, so the letters TAG count only at that
        // distance from the end.
        if (d.size() - at == 128 && d[at] == 'T' && d[at + 1] == 'A' && d[at + 2] == 'G') break;
        // The length test comes first because the reads below go up to `at + 3`. One to three
        // leftover bytes therefore count as a missing header. The sync mark is eleven set bits:
        // 0xFF and the top three bits of the next byte.
        if (d.size() - at < 4 || d[at] != 0xFF || (d[at + 1] & 0xE0) != 0xE0) {
            info.error = "no frame header at byte " + std::to_string(at);
            return info;
        }
        int version = (d[at + 1] >> 3) & 3, layer = (d[at + 1] >> 1) & 3;
        int bitrateIndex = d[at + 2] >> 4, rateIndex = (d[at + 2] >> 2) & 3, padding = (d[at + 2] >> 1) & 1;
        // Version 1 is reserved, layer value 1 means Layer III, bitrate index 0 gives no fixed
        // rate to compute a length from, and 15 and rate index 3 are invalid. Refusing them here
        // keeps the table lookups in range and the frame length above zero, so the walk moves
        // forward.
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
            info.error = "bad frame header at byte " + std::to_string(at);
            return info;
        }
        bool mpeg1 = version == 3;
        int kbps = (mpeg1 ? kbps1 : kbps2)[bitrateIndex];
        int rate = rates[mpeg1 ? 0 : version == 2 ? 1 : 2][rateIndex];
        // The first frame sets the sample rate that the later ones must match. Since no rate
        // occurs in two rows of `rates`, this also keeps the MPEG version constant, while the
        // bitrate may vary and is tracked as a range.
        if (info.frames == 0) {
            info.sampleRate = rate;
            info.minKbps = info.maxKbps = kbps;
        } else if (rate != info.sampleRate) {
            info.error = "sample rate changes at byte " + std::to_string(at);
            return info;
        }
        info.minKbps = std::min(info.minKbps, kbps);
        info.maxKbps = std::max(info.maxKbps, kbps);
        info.mono = info.mono && (d[at + 3] >> 6) == 3;
        // The division must drop its fraction: at 64 kbps and 44100 Hz, 144000 * 64 / 44100 is
        // 208.98, and the frame is 208 bytes, or 209 with padding. Rounding up would put the next
        // header search one byte off.
        at += size_t((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
        samples += mpeg1 ? 1152 : 576;
        ++info.frames;
    }
    // Each step trusts the length computed from the header, so a truncated last frame carries `at`
    // past the end, while a whole file ends exactly on it.
    if (at > d.size()) {
        info.error = "the last frame is cut short";
        return info;
    }
    // This catches an empty file and one that holds nothing but tags.
    info.ok = info.frames > 0;
    if (!info.ok) info.error = "no frames";
    if (info.ok) info.seconds = double(samples) / info.sampleRate;
    return info;
}

// `name` is both the file name without its extension and the suffix of the test's name, so it must
// be unique and use only letters, digits and underscores.
struct SoundCase {
    const char* name;
    bool music;  // a background loop
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

// Every sound the game plays.
const SoundCase kSounds[] = {
    {"btn_click", false}, {"popup", false},      {"normalclear", false}, {"lineorrowclear", false},
    {"collect", false},   {"swap_ok", false},    {"swap_no", false},     {"boom", false},
    {"ice_break", false}, {"egg", false},        {"chick", false},       {"sun", false},
    {"kettle", false},    {"shovel", false},     {"bird", false},        {"colorfruit", false},
    {"star", false},      {"s_1", false},        {"s_2", false},         {"s_3", false},
    {"WinStar1", false},  {"WinStar2", false},   {"WinStar3", false},    {"win", false},
    {"fail", false},      {"level_step", false}, {"level_light", false}, {"start1", false},
    {"pig", false},       {"snail", false},      {"bgm", true},          {"boss_bgm", true},
    {"bg", true},         {"passbg", true},
};

class GameSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(GameSound, IsAWholeMonoMp3OfAFittingLength) {
    const SoundCase& sc = GetParam();
    const char* bin = std::getenv("QUILL_BINARY_DIR");
    ASSERT_NE(bin, nullptr) << "QUILL_BINARY_DIR is not set (run through ctest)";
    fs::path path = fs::path(bin) / "Resources" / "mp3" / (std::string(sc.name) + ".mp3");
    // Checked before reading, since a missing file would otherwise show up as "no frames".
    ASSERT_TRUE(fs::exists(path)) << path;
    Mp3Info info = scanMp3(readBytes(path));
    ASSERT_TRUE(info.ok) << path << ": " << info.error;
    EXPECT_TRUE(info.mono);
    EXPECT_TRUE(info.sampleRate == 44100 || info.sampleRate == 22050) << info.sampleRate;
    EXPECT_GE(info.minKbps, 32);
    EXPECT_LE(info.maxKbps, 96);
    // The lower limit for an effect is more than one frame: 1152 samples at 44100 Hz last 0.026 s,
    // so 0.05 s takes at least two.
    if (sc.music) {
        EXPECT_GE(info.seconds, 15.0);
        EXPECT_LE(info.seconds, 31.0);
    } else {
        EXPECT_GE(info.seconds, 0.05);
        EXPECT_LE(info.seconds, 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, GameSound, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST(SoundScan, RejectsFilesThatAreNotWholeMp3Streams) {
    // One valid 64 kbps 44.1 kHz mono frame is 208 bytes.
    std::vector<unsigned char> frame(208, 0);
    // The header reads as MPEG-1 Layer III without checksum (0xFB), bitrate index 5 and rate index
    // 0 (0x50), single channel (0xC4).
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x50;
    frame[3] = 0xC4;
    EXPECT_TRUE(scanMp3(frame).ok);
    // One byte short: the walk lands on 208 in a file of 207.
    std::vector<unsigned char> cut(frame.begin(), frame.end() - 1);
    EXPECT_FALSE(scanMp3(cut).ok);
    std::vector<unsigned char> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EXPECT_FALSE(scanMp3(wav).ok);
    std::vector<unsigned char> layer2 = frame;
    // 0xFD changes only the layer bits, from Layer III to Layer II.
    layer2[1] = 0xFD;
    EXPECT_FALSE(scanMp3(layer2).ok);
    EXPECT_FALSE(scanMp3({}).ok);
}

struct ToolResult {
    int exit;
    std::string output;
};

// Runs the real synthesiser program in a scratch folder of its own per test, so a test can inspect
// everything that a run leaves behind.
class SoundGenTool : public content_test::ScratchDirTest<fs::path> {
protected:
    SoundGenTool() : ScratchDirTest("quill_soundgen_") {}

    ToolResult soundgen(const std::vector<std::string>& args) {
        engine::testkit::ProgramRun r =
            engine::testkit::runProgram(QUILL_SOUNDGEN_EXE, args, (dir_ / "log.txt").string());
        return {r.status, r.output};
    }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool opens it.
        std::ofstream(p) << text;
        return p;
    }

    static fs::path recipe(const std::string& name) {
        const char* src = std::getenv("QUILL_SOURCE_DIR");
        return fs::path(src ? src : ".") / "content" / "sounds" / (name + ".snd");
    }

    // Skips the 44-byte WAV header and joins byte pairs, low byte first: 0xFF 0xFF becomes 65535
    // and then -1 as a signed sample. The exit check is an EXPECT because an ASSERT can't be used
    // in a function that returns a value, so callers check the samples themselves.
    std::vector<int16_t> renderWav(const fs::path& recipePath, const std::string& out) {
        ToolResult r = soundgen({"--wav", (dir_ / out).string(), recipePath.string()});
        EXPECT_EQ(r.exit, 0) << r.output;
        std::vector<unsigned char> d = readBytes(dir_ / out);
        std::vector<int16_t> pcm;
        for (size_t i = 44; i + 1 < d.size(); i += 2) pcm.push_back(int16_t(d[i] | (d[i + 1] << 8)));
        return pcm;
    }
};

// Faults tied to one line must be reported with that line's number, counting comment lines, hence
// the 2. The last three are faults of the recipe as a whole, so only the file name is required.
TEST_F(SoundGenTool, RejectsABadRecipeNamingItsLine) {
    struct Case {
        const char* text;
        const char* where;
        const char* message;
    } cases[] = {
        {"# x\ntone at=0 dur=0.1 freq=440 wave=flute\n", "bad.snd:2:", "unknown wave"},
        {"# x\ntone at=0 dur=0.1 freq=H4\n", "bad.snd:2:", "neither a frequency"},
        {"# x\ntone at=0 freq=440\n", "bad.snd:2:", "needs dur"},
        {"# x\nnoise at=0 dur=0.1 freq=440\n", "bad.snd:2:", "not a setting of noise"},
        {"# x\ntone at=0 dur=0.1 freq=440 repeat=3\n", "bad.snd:2:", "needs every"},
        {"# x\nseq at=0 step=0.1 notes=\"- C4\"\n", "bad.snd:2:", "hold"},
        {"# x\nchirp at=0\n", "bad.snd:2:", "unknown line"},
        {"length 1\ntone at=2 dur=0.1 freq=440\n", "bad.snd:2:", "after the sound's length"},
        {"loop\ntone at=0 dur=0.1 freq=440\n", "bad.snd", "needs its length"},
        {"tone at=0 dur=0.1 freq=440 amp=0\n", "bad.snd", "silence"},
        {"# nothing\n", "bad.snd", "no tone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::path in = write("bad.snd", c.text);
        ToolResult r = soundgen({"--mp3", (dir_ / "bad.mp3").string(), in.string()});
        EXPECT_NE(r.exit, 0);
        EXPECT_NE(r.output.find(c.where), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "bad.mp3"));
    }
}

TEST_F(SoundGenTool, AFailingEncoderLeavesNoFileBehind) {
    fs::path in = write("ok.snd", "tone at=0 dur=0.1 freq=440\n");
    fs::path out = dir_ / "ok.mp3";
    ToolResult r = soundgen({"--lame", "/nonexistent/lame", "--mp3", out.string(), in.string()});
    EXPECT_NE(r.exit, 0);
    EXPECT_NE(r.output.find("failed"), std::string::npos) << r.output;
    // Searching for the name as a substring also catches temporary files such as ok.mp3.tmp, while
    // ok.snd and log.txt pass.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("ok.mp3"), std::string::npos) << entry.path();
}

TEST_F(SoundGenTool, EncodesARecipeToMp3) {
    fs::path in = write("ok.snd", "tone at=0 dur=0.3 freq=A4 wave=square\n");
    fs::path out = dir_ / "ok.mp3";
    ToolResult r = soundgen({"--lame", QUILL_LAME_EXE, "--mp3", out.string(), in.string()});
    ASSERT_EQ(r.exit, 0) << r.output;
    Mp3Info info = scanMp3(readBytes(out));
    ASSERT_TRUE(info.ok) << info.error;
    // An encoder pads the sound and writes whole frames, so 0.3 s of tone comes out a little
    // longer.
    EXPECT_NEAR(info.seconds, 0.33, 0.1);
    EXPECT_FALSE(fs::exists(dir_ / "ok.mp3.tmp"));
    EXPECT_FALSE(fs::exists(dir_ / "ok.mp3.wav.tmp"));
}

TEST_F(SoundGenTool, RendersTheSameSamplesEveryTime) {
    std::vector<int16_t> a = renderWav(recipe("boom"), "a.wav"), b = renderWav(recipe("boom"), "b.wav");
    // Two failed renders would both be empty and compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// A loop's end must run straight into its start: no step at the seam larger than the music's own.
TEST_F(SoundGenTool, LoopsJoinWithoutAStep) {
    struct Loop {
        const char* name;
        double seconds;
    } loops[] = {{"bgm", 19.2}, {"boss_bgm", 21.6}, {"bg", 22.4}, {"passbg", 16.0}, {"level_step", 0.6}};
    for (const Loop& l : loops) {
        SCOPED_TRACE(l.name);
        std::vector<int16_t> pcm = renderWav(recipe(l.name), std::string(l.name) + ".wav");
        ASSERT_GT(pcm.size(), 1000u);
        // Adding 0.5 rounds to the nearest sample, so a product such as 19.2 * 44100 can't fall
        // from 846720 to 846719 through floating-point error.
        EXPECT_EQ(pcm.size(), size_t(l.seconds * 44100 + 0.5)) << "the loop is not a whole number of bars";
        std::vector<int> steps;
        for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        // Takes the 99th percentile of the steps between neighbouring samples instead of the
        // maximum, so a few sharp attacks don't widen the limit for the seam. `nth_element` puts
        // just that one element in its sorted place, which is all that is read.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        // The floor of 64 keeps very quiet music from demanding a nearly exact match.
        int typical = std::max(steps[steps.size() * 99 / 100], 64);
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), typical);
    }
}

}  // namespace
