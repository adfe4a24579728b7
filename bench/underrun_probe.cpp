// What a sound server does to a playback stream that runs dry: how much silence it plays, and how
// much of the data that ends the underrun it drops unplayed (a click there is cut or lost).
//
// Plays a tick every millisecond, each tick's height its number, in the output's format and with
// its buffer attributes, holds the write callback for STALL ms every two seconds so the stream
// runs dry, records the default sink's monitor meanwhile and prints, for every gap in the ticks,
// the silence played and the ticks that never sounded. The sink must run at the output's rate
// (no resampler between the ticks and the recording).
// Usage: underrun_probe [STALL_MS] [SECONDS]   (against the server PULSE_SERVER names)
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/sound/mixer_format.h"
#include "assets/sound/pulse_output.h"

namespace {

constexpr int kRate = tickwell::kOutputRate;
constexpr std::size_t kFrameBytes = 2 * sizeof(float);
constexpr long kTickFrames = kRate / 1000;
constexpr long kNumbers = 64;  // a tick's number is told by its height, modulo this
constexpr long kStallEveryFrames = 2L * kRate;

float heightOf(long tick) { return static_cast<float>(1 + tick % kNumbers) / (kNumbers + 16); }
long numberOf(float height) { return std::lround(height * (kNumbers + 16)) - 1; }

std::uint32_t bytesOf(std::chrono::milliseconds span) {
  return static_cast<std::uint32_t>(span.count() * kRate / 1000 * static_cast<long>(kFrameBytes));
}

struct Player {
  int stallMs = 50;
  long frame = 0;
  long nextStall = kStallEveryFrames;
  int underflows = 0;
  std::vector<float> block;

  void write(pa_stream* stream, std::size_t bytes) {
    if (frame >= nextStall) {
      nextStall += kStallEveryFrames;
      std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));  // the stream runs dry
    }
    const std::size_t frames = bytes / kFrameBytes;
    block.assign(frames * 2, 0.0f);
    for (std::size_t i = 0; i < frames; ++i, ++frame) {
      if (frame % kTickFrames == 0) block[2 * i + 1] = heightOf(frame / kTickFrames);
    }
    pa_stream_write(stream, block.data(), frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
  }
};

struct Recorder {
  std::mutex mutex;
  std::vector<float> right;

  void read(pa_stream* stream) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      const auto* frames = static_cast<const float*>(data);
      std::lock_guard lock(mutex);
      for (std::size_t i = 0; i < bytes / kFrameBytes; ++i) right.push_back(data ? frames[2 * i + 1] : 0.0f);  // a hole is silence
      pa_stream_drop(stream);
    }
  }
};

// A client on a loop of its own, so that the player's stall holds up nothing else.
struct Client {
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "underrun probe");
  pa_stream* stream = nullptr;

  bool connect() {
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_threaded_mainloop_start(loop);
    for (int i = 0; i < 200; ++i) {
      pa_threaded_mainloop_lock(loop);
      const pa_context_state_t state = pa_context_get_state(context);
      pa_threaded_mainloop_unlock(loop);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ~Client() {
    pa_threaded_mainloop_stop(loop);
    if (stream) pa_stream_unref(stream);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Player player;
  Recorder recorder;
  player.stallMs = argc > 1 ? std::atoi(argv[1]) : 50;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 12;
  Client recording, playing;
  if (!recording.connect() || !playing.connect()) {
    std::fprintf(stderr, "underrun_probe: no sound server answered\n");
    return 1;
  }
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 2};

  pa_threaded_mainloop_lock(recording.loop);
  recording.stream = pa_stream_new(recording.context, "monitor", &format, nullptr);
  pa_stream_set_read_callback(
      recording.stream, [](pa_stream* s, std::size_t, void* r) { static_cast<Recorder*>(r)->read(s); }, &recorder);
  pa_stream_connect_record(recording.stream, "@DEFAULT_MONITOR@", nullptr, PA_STREAM_NOFLAGS);
  pa_threaded_mainloop_unlock(recording.loop);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  pa_threaded_mainloop_lock(playing.loop);
  playing.stream = pa_stream_new(playing.context, "ticks", &format, nullptr);
  pa_stream_set_write_callback(
      playing.stream, [](pa_stream* s, std::size_t bytes, void* p) { static_cast<Player*>(p)->write(s, bytes); }, &player);
  pa_stream_set_underflow_callback(
      playing.stream, [](pa_stream*, void* p) { ++static_cast<Player*>(p)->underflows; }, &player);
  // As the output asks: one frame of pre-buffering, its target latency and request size.
  const pa_buffer_attr attributes{static_cast<std::uint32_t>(-1), bytesOf(tickwell::kPulseTargetLatency),
                                  static_cast<std::uint32_t>(kFrameBytes), bytesOf(tickwell::kPulseRequestSize),
                                  static_cast<std::uint32_t>(-1)};
  pa_stream_connect_playback(playing.stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
  pa_threaded_mainloop_unlock(playing.loop);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));

  pa_threaded_mainloop_lock(playing.loop);
  pa_stream_disconnect(playing.stream);
  pa_threaded_mainloop_unlock(playing.loop);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pa_threaded_mainloop_lock(recording.loop);
  pa_stream_disconnect(recording.stream);
  pa_threaded_mainloop_unlock(recording.loop);

  std::lock_guard lock(recorder.mutex);
  const std::vector<float>& right = recorder.right;
  long gaps = 0;
  long lastAt = -1, lastNumber = 0;
  for (long i = 0; i < static_cast<long>(right.size()); ++i) {
    if (right[i] <= 0.5f / (kNumbers + 16)) continue;
    const long number = numberOf(right[i]);
    if (lastAt >= 0) {
      const long missing = ((number - lastNumber - 1) % kNumbers + kNumbers) % kNumbers;
      const long gap = i - lastAt;
      if (missing > 0 || gap != kTickFrames) {
        ++gaps;
        std::printf("at %6.3f s: silence played %6.2f ms, data dropped %3ld ms (%ld ticks)\n",
                    static_cast<double>(i) / kRate, static_cast<double>(gap - kTickFrames) * 1000.0 / kRate,
                    missing * 1000 * kTickFrames / kRate, missing);
      }
    }
    lastAt = i;
    lastNumber = number;
  }
  std::printf("stall %d ms: %d underflows counted, %ld gaps in the ticks, %zu frames recorded\n", player.stallMs,
              player.underflows, gaps, right.size());
  return 0;
}
