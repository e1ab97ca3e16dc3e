// The cost of reading the encoder log: one progress poll (the last three
// lines, the newest progress time, the time in seconds) and the search of the
// error catalogue, on logs such as a long encode writes.

#include "core/EncoderLog.h"
#include "core/uFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using quill::Text;

struct GeneratedLog {
    Text text;
    std::int32_t lastSeconds = 0;
};

// Banner and stream listing ended by LF, then CR-ended progress records at
// 25 frames a second until the log has at least `bytes` characters.
GeneratedLog MakeLog(std::size_t bytes) {
    std::string log =
        "ffmpeg version 4.1 Copyright (c) 2000-2018 the FFmpeg developers\n"
        "  built with gcc 8.2.1 (GCC) 20181201\n"
        "  configuration: --enable-gpl --enable-version3 --enable-sdl2 --enable-fontconfig "
        "--enable-gnutls --enable-iconv --enable-libass --enable-libbluray --enable-libfreetype "
        "--enable-libmp3lame --enable-libopencore-amrnb --enable-libopencore-amrwb "
        "--enable-libopenjpeg --enable-libopus --enable-libshine --enable-libsnappy "
        "--enable-libsoxr --enable-libtheora --enable-libtwolame --enable-libvpx "
        "--enable-libwavpack --enable-libwebp --enable-libx264 --enable-libx265 "
        "--enable-libxml2 --enable-libzimg --enable-lzma --enable-zlib --enable-gmp\n"
        "  libavutil      56. 22.100 / 56. 22.100\n"
        "  libavcodec     58. 35.100 / 58. 35.100\n"
        "  libavformat    58. 20.100 / 58. 20.100\n"
        "  libavdevice    58.  5.100 / 58.  5.100\n"
        "  libavfilter     7. 40.101 /  7. 40.101\n"
        "  libswscale      5.  3.100 /  5.  3.100\n"
        "  libswresample   3.  3.100 /  3.  3.100\n"
        "  libpostproc    55.  3.100 / 55.  3.100\n"
        "Input #0, avi, from 'C:\\Users\\Ann\\Videos\\holiday.avi':\n"
        "  Metadata:\n"
        "    encoder         : Lavf58.20.100\n"
        "  Duration: 03:00:00.00, start: 0.000000, bitrate: 2140 kb/s\n"
        "    Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, "
        "1280x720 [SAR 1:1 DAR 16:9], 1946 kb/s, 25 fps, 25 tbr, 25 tbn, 25 tbc\n"
        "    Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 48000 Hz, stereo, fltp, 192 kb/s\n"
        "Please use -q:a or -q:v, -qscale is ambiguous\n"
        "Stream mapping:\n"
        "  Stream #0:0 -> #0:0 (mpeg4 (native) -> h264 (libx264))\n"
        "  Stream #0:1 -> #0:1 (mp3 (mp3float) -> aac (native))\n"
        "Press [q] to stop, [?] for help\n"
        "[libx264 @ 000001] using SAR=64/45\n"
        "[libx264 @ 000001] using cpu capabilities: MMX2 SSE2Fast SSSE3 SSE4.2 AVX FMA3 AVX2\n"
        "Output #0, mp4, to 'D:\\Out\\Converted-holiday.mp4':\n"
        "    Stream #0:0: Video: h264 (libx264) (avc1 / 0x31637661), yuv420p, 720x576, "
        "q=-1--1, 1500 kb/s, 25 fps, 12800 tbn, 25 tbc\n"
        "    Stream #0:1: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s\n";
    GeneratedLog result;
    char record[160];
    for (long frame = 12; log.size() < bytes; frame += 12) {
        const long centiseconds = frame * 4;
        const long seconds = centiseconds / 100;
        std::snprintf(record, sizeof record,
                      "frame=%5ld fps= 50 q=28.0 size=%8ldkB time=%02ld:%02ld:%02ld.%02ld "
                      "bitrate=1677.7kbits/s speed=2.0x    \r",
                      frame, frame * 7, seconds / 3600, seconds / 60 % 60, seconds % 60,
                      centiseconds % 100);
        log += record;
        result.lastSeconds = static_cast<std::int32_t>(seconds);
    }
    result.text.assign(log.begin(), log.end());
    return result;
}

void ProgressPoll(benchmark::State& state) {
    const GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    if (quill::ProgressSeconds(log.text) != log.lastSeconds) {
        state.SkipWithError("the poll did not read the newest record");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quill::ProgressSeconds(log.text));
    }
    state.counters["log_chars"] = static_cast<double>(log.text.size());
}
BENCHMARK(ProgressPoll)->Arg(256 << 10)->Arg(2 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

// The same poll on the log's last 4 KB: the work on the lines themselves,
// without the look for a NUL over everything before them.
void ProgressPollTailOnly(benchmark::State& state) {
    const GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    const quill::TextView tail = quill::TextView(log.text).substr(log.text.size() - 4096);
    if (quill::ProgressSeconds(tail) != log.lastSeconds) {
        state.SkipWithError("the poll did not read the newest record");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quill::ProgressSeconds(tail));
    }
}
BENCHMARK(ProgressPollTailOnly)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

void LastThreeLines(benchmark::State& state) {
    const GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(quill::LastLines(log.text, 3));
    }
}
BENCHMARK(LastThreeLines)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

void FindKnownErrorNone(benchmark::State& state) {
    const GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    if (!quill::FindKnownError(log.text).empty()) {
        state.SkipWithError("the generated log holds a catalogued error");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quill::FindKnownError(log.text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(log.text.size() * sizeof(char16_t)));
}
BENCHMARK(FindKnownErrorNone)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

void FindKnownErrorAtTheEnd(benchmark::State& state) {
    GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    log.text += u"\nError while decoding stream #0:1: audio conversion failed\n";
    if (quill::FindKnownError(log.text) != u"Audio conversion failed") {
        state.SkipWithError("the error was not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quill::FindKnownError(log.text));
    }
}
BENCHMARK(FindKnownErrorAtTheEnd)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

// One poll as the engine makes it now, on logs of growing length: the progress from the
// log's last 4 KB, and the scan of what about a second of encoding added (64 KB) to a scan
// that has taken everything before. Its cost stays the same whatever the log's length;
// ProgressPoll above, which reads the whole log, grows with it.
void PollOnTheNewestPart(benchmark::State& state) {
    const GeneratedLog log = MakeLog(static_cast<std::size_t>(state.range(0)));
    const quill::TextView text(log.text);
    const quill::TextView tail = text.substr(text.size() - 4096);
    const quill::TextView added = text.substr(text.size() - (64 << 10));
    const quill::TailProgress first = quill::ProgressSecondsOfTail(tail, false);
    if (!first.enough || first.seconds != log.lastSeconds) {
        state.SkipWithError("the poll did not read the newest record");
        return;
    }
    quill::LogScan scan;
    scan.Feed(text);
    for (auto _ : state) {
        scan.Feed(added);
        benchmark::DoNotOptimize(quill::ProgressSecondsOfTail(tail, false));
    }
    state.counters["log_chars"] = static_cast<double>(log.text.size());
}
BENCHMARK(PollOnTheNewestPart)
    ->Arg(2 << 20)
    ->Arg(16 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMicrosecond);

// The most one poll ever scans: the engine's budget of 4 MB of new log at once, as an
// encoder that prints much writes it. The poll's pause in the window is this long.
void ScanOneBudget(benchmark::State& state) {
    const GeneratedLog log = MakeLog(4 << 20);
    const quill::TextView text(log.text);
    for (auto _ : state) {
        quill::LogScan scan;
        scan.Feed(text);
        benchmark::DoNotOptimize(scan.KnownError());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(log.text.size()));
}
BENCHMARK(ScanOneBudget)->Unit(benchmark::kMillisecond);

} // namespace
