#include "assets/sound/pulse_output.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "assets/sound/mixer_format.h"
#include "core/steady_clock.h"

namespace tickwell {

namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);
// The most one request is rendered in. A request after a long stall asks for more; the server
// drops all but its last part, which is what is rendered.
constexpr std::size_t kMaxRequestFrames = kOutputRate;
constexpr std::int64_t kIdleBeforeCorkNs = std::chrono::nanoseconds(kPulseIdleBeforeCork).count();

std::uint32_t bytesOf(std::chrono::milliseconds span) {
  return static_cast<std::uint32_t>(span.count() * kOutputRate / 1000 * static_cast<long>(kFrameBytes));
}

class PulseOutput final : public AudioStream {
 public:
  explicit PulseOutput(Mixer& mixer) : mixer_(mixer), frames_(kMaxRequestFrames * 2) {}
  ~PulseOutput() override { stop(); }
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // False when no server answered: none is there.
  bool start();
  void stop() override;
  double latencySeconds() const override { return std::chrono::duration<double>(kPulseTargetLatency).count(); }
  void wake() override;

 private:
  enum class Answer { None, Ready, Failed };

  // The rest runs on the main loop's thread, or with its lock held.
  void connect();
  void disconnect();
  void lose();
  // A one-shot timer on the loop's thread, `callback` given this output.
  pa_time_event* startTimer(std::chrono::microseconds after, pa_time_event_cb_t callback);
  void answer(Answer answer);
  void openStream();
  void onContextState();
  void onStreamState();
  void onWrite(std::size_t bytes);
  void waitForTheServersWord();
  void answerRequest(std::size_t bytes, std::int64_t nowNs);
  // The server began playing the stream: a new one, or one that ran dry.
  void onStarted() {
    started_ = true;
    mixer_.startAfresh();
  }
  bool mayCork(std::int64_t nowNs);
  void reportCounters();
  void cork(bool paused) { pa_operation_unref(pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)); }
  // A stream that plays again after a pause is on a new time line.
  void resume() {
    mixer_.startAfresh();
    cork(false);
  }

  Mixer& mixer_;
  std::vector<float> frames_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* retry_ = nullptr;
  pa_time_event* wordWait_ = nullptr;  // a request after a silence, waiting to be answered
  bool started_ = false;  // the server has begun playing the stream
  // The timing counters as the stream's properties last showed them.
  std::array<std::uint64_t, 8> reported_{};
  // Written by the main thread and the loop's, in an order that lets neither miss the other's.
  std::atomic<bool> corked_{true};
  std::atomic<std::int64_t> lastWakeNs_{0};

  std::mutex answerMutex_;
  std::condition_variable answered_;
  Answer answer_ = Answer::None;
};

bool PulseOutput::start() {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  pa_threaded_mainloop_set_name(loop_, "tickwell-audio");
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  pa_threaded_mainloop_lock(loop_);
  connect();
  pa_threaded_mainloop_unlock(loop_);
  std::unique_lock lock(answerMutex_);
  answered_.wait_for(lock, kPulseAnswerWait, [&] { return answer_ != Answer::None; });
  return answer_ != Answer::Failed;
}

void PulseOutput::stop() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
  retry_ = nullptr;
  disconnect();
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

void PulseOutput::wake() {
  lastWakeNs_.store(steadyNanoseconds());
  if (!corked_.load()) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY && corked_.exchange(false)) resume();
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::answer(Answer answer) {
  {
    std::lock_guard lock(answerMutex_);
    if (answer_ != Answer::None) return;
    answer_ = answer;
  }
  answered_.notify_one();
}

void PulseOutput::connect() {
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tickwell");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, TICKWELL_APP_ID);
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, TICKWELL_APP_ID);
  pa_proplist_sets(properties, PA_PROP_APPLICATION_VERSION, TICKWELL_VERSION);
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tickwell", properties);
  pa_proplist_free(properties);
  if (!context_) return lose();
  pa_context_set_state_callback(
      context_, [](pa_context*, void* self) { static_cast<PulseOutput*>(self)->onContextState(); }, this);
  // Never start a server of our own: the desktop's is the one to play through.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lose();
}

void PulseOutput::disconnect() {
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    if (wordWait_) pa_threaded_mainloop_get_api(loop_)->time_free(wordWait_);
    wordWait_ = nullptr;
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  corked_.store(true);
}

// The server went away, or never answered: look for it again in a while. The old connection is
// let go from the timer, outside its own callbacks.
void PulseOutput::lose() {
  answer(Answer::Failed);
  if (retry_) return;
  retry_ = startTimer(std::chrono::microseconds(kPulseReconnectInterval),
      [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
        auto* self = static_cast<PulseOutput*>(data);
        api->time_free(event);
        self->retry_ = nullptr;
        self->disconnect();
        self->connect();
      });
}

pa_time_event* PulseOutput::startTimer(std::chrono::microseconds after, pa_time_event_cb_t callback) {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval when{};
  pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(after.count()));
  return api->time_new(api, &when, callback, this);
}

void PulseOutput::onContextState() {
  switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY:
      answer(Answer::Ready);
      openStream();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      lose();
      break;
    default:
      break;
  }
}

void PulseOutput::openStream() {
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kOutputRate), 2};
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");  // a musician's tool
  pa_proplist_sets(properties, PA_PROP_MEDIA_ICON_NAME, TICKWELL_APP_ID);
  stream_ = pa_stream_new_with_proplist(context_, "Metronome clicks", &format, nullptr, properties);
  pa_proplist_free(properties);
  if (!stream_) return lose();
  pa_stream_set_state_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->onStreamState(); }, this);
  pa_stream_set_write_callback(
      stream_, [](pa_stream*, std::size_t bytes, void* self) { static_cast<PulseOutput*>(self)->onWrite(bytes); }, this);
  pa_stream_set_underflow_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->mixer_.countUnderflow(); }, this);
  started_ = false;
  reported_.fill(~std::uint64_t{0});  // a new stream shows them afresh
  pa_stream_set_started_callback(stream_, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->onStarted(); }, this);
  // Headphones plugged in, a headset gone: the server moves the stream to another device.
  pa_stream_set_moved_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseOutput*>(self)->mixer_.countMove(); }, this);

  // Pre-buffering of one frame: the stream plays from its first frame, and after it runs dry the
  // server waits for what comes next. Without it the server plays on past the frames it lacks and
  // drops them when they come, with any click there. The total latency is the target, the
  // server's own buffer included. Corked until the first click, so the card may sleep.
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = bytesOf(kPulseTargetLatency);
  attributes.prebuf = static_cast<std::uint32_t>(kFrameBytes);
  attributes.minreq = bytesOf(kPulseRequestSize);
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) lose();
}

void PulseOutput::onStreamState() {
  switch (pa_stream_get_state(stream_)) {
    case PA_STREAM_READY: {
      // A request that waits for the processor is what runs the output dry on a busy machine.
      // Where the system refuses real-time priority, the thread simply runs without it.
      const sched_param priority{sched_get_priority_min(SCHED_RR)};
      pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
      // A click asked for while the stream was being made (after a server restart) plays it at once.
      if (steadyNanoseconds() - lastWakeNs_.load() < kIdleBeforeCorkNs && corked_.exchange(false)) resume();
      break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      lose();
      break;
    default:
      break;
  }
}

void PulseOutput::onWrite(std::size_t bytes) {
  if (wordWait_) return;  // the answer after the wait writes all that is asked for by then
  const std::int64_t nowNs = steadyNanoseconds();
  if (mixer_.endsASilence(nowNs)) return waitForTheServersWord();
  answerRequest(bytes, nowNs);
}

// Answered at once, the first request after a silence would be rendered before the underflow
// queued behind it is read: the rest of a click that the silence cut off would then sound after
// it as a click of its own.
void PulseOutput::waitForTheServersWord() {
  wordWait_ = startTimer(std::chrono::microseconds(Mixer::kServerWordNs / 1000),
      [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
        auto* self = static_cast<PulseOutput*>(data);
        api->time_free(event);
        self->wordWait_ = nullptr;
        const std::size_t bytes = pa_stream_writable_size(self->stream_);
        if (bytes != static_cast<std::size_t>(-1)) self->answerRequest(bytes, steadyNanoseconds());
      });
}

void PulseOutput::answerRequest(std::size_t bytes, std::int64_t nowNs) {
  std::size_t frames = bytes / kFrameBytes;
  if (frames == 0) return;
  std::int64_t skipped = 0;
  if (frames > kMaxRequestFrames) {
    skipped = static_cast<std::int64_t>((frames - kMaxRequestFrames) * kFrameBytes);
    frames = kMaxRequestFrames;
  }
  if (started_) {
    mixer_.render(frames_.data(), frames, nowNs);
  } else {
    // A new stream's server may hold what it is first given for as long as it likes (PipeWire
    // until the session manager links it): that is silence, off the output's time line, or a
    // click in it would sound late by the wait.
    std::fill_n(frames_.begin(), frames * 2, 0.0f);
  }
  pa_stream_write(stream_, frames_.data(), frames * kFrameBytes, nullptr, skipped, PA_SEEK_RELATIVE);
  if (mayCork(nowNs)) cork(true);
  reportCounters();
}

// What may have put a click off its frame, shown with the stream's other properties (pactl list
// sink-inputs), so that every click heard off its place can be traced to its cause. Only a
// change is sent, which is rare.
void PulseOutput::reportCounters() {
  const TimingCounters& counted = mixer_.counters();
  const std::array<std::uint64_t, 8> now{read(counted.lateVoices),     read(counted.droppedVoices),
                                         read(counted.underflows),     read(counted.serverSilences),
                                         read(counted.restarts),       read(counted.realignments),
                                         read(counted.moves),          read(counted.serverSkips)};
  if (now == reported_) return;
  reported_ = now;
  static constexpr const char* kNames[] = {"tickwell.late-clicks", "tickwell.dropped-clicks", "tickwell.underflows",
                                           "tickwell.server-silences", "tickwell.restarts", "tickwell.realignments",
                                           "tickwell.moves", "tickwell.server-skips"};
  pa_proplist* properties = pa_proplist_new();
  for (std::size_t i = 0; i < now.size(); ++i) pa_proplist_sets(properties, kNames[i], std::to_string(now[i]).c_str());
  pa_operation* update = pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties, nullptr, nullptr);
  if (update) pa_operation_unref(update);
  pa_proplist_free(properties);
}

// With nothing sounding and no click asked for in a while, the metronome is stopped. The main
// thread's wake() sets the time and then reads the flag; this sets the flag and then reads the
// time, so a click asked for meanwhile is seen by one of the two.
bool PulseOutput::mayCork(std::int64_t nowNs) {
  if (!mixer_.isSilent() || nowNs - lastWakeNs_.load() < kIdleBeforeCorkNs) return false;
  corked_.store(true);
  if (nowNs - lastWakeNs_.load() < kIdleBeforeCorkNs) {
    corked_.store(false);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AudioStream> openPulseOutput(Mixer& mixer) {
  auto output = std::make_unique<PulseOutput>(mixer);
  if (!output->start()) return nullptr;
  return output;
}

}  // namespace tickwell
