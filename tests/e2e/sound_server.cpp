#include "sound_server.h"

#include <pulse/pulseaudio.h>
#include <signal.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace tickwell::testing {

namespace {
using namespace std::chrono_literals;
}

SoundServer::SoundServer(const std::filesystem::path& folder, Options options) : folder_(folder), options_(options) {
  std::filesystem::create_directories(folder_ / "runtime");
  if (options_.kind == Kind::PipeWire) {
    writePipeWireSink();
    // PipeWire's session manager, which links the streams, wants a D-Bus session bus.
    const std::vector<std::string> env = environment();
    session_.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + (folder_ / "bus").string()},
        folder_.string(), env, (folder_ / "dbus.log").string()));
    for (int attempt = 0; attempt < 200 && !std::filesystem::exists(folder_ / "bus"); ++attempt) std::this_thread::sleep_for(10ms);
    session_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"pipewire"}, folder_.string(), env,
                                                      (folder_ / "pipewire.log").string()));
    std::this_thread::sleep_for(300ms);
    session_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"wireplumber"}, folder_.string(), env,
                                                      (folder_ / "wireplumber.log").string()));
  }
  startProtocolServer();
  for (int attempt = 0; attempt < 500 && !ready_; ++attempt) {
    ready_ = answers();
    if (!ready_) std::this_thread::sleep_for(20ms);
  }
  if (ready_) prepareSink();
}

SoundServer::~SoundServer() {
  stopRecording();
  silence_.reset();
  if (daemon_) {
    daemon_->signal(SIGCONT);
    daemon_->signal(SIGTERM);
    daemon_->waitForExit(5s);
  }
  for (auto it = session_.rbegin(); it != session_.rend(); ++it) {
    (*it)->signal(SIGTERM);
    (*it)->waitForExit(5s);
  }
}

std::vector<std::string> SoundServer::environment() const {
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(), "HOME=" + folder_.string(),
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder_ / "bus").string()};
  if (options_.kind == Kind::PulseAudio) {
    env.push_back("PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string());
    env.push_back("PULSE_STATE_PATH=" + (folder_ / "state").string());
  }
  return env;
}

std::string SoundServer::serverVariable() const {
  const auto socket = options_.kind == Kind::PulseAudio ? folder_ / "pulse.sock" : folder_ / "runtime" / "pulse" / "native";
  return "PULSE_SERVER=unix:" + socket.string();
}

void SoundServer::startProtocolServer() {
  std::vector<std::string> argv;
  if (options_.kind == Kind::PulseAudio) {
    argv = {"pulseaudio", "-n", "--realtime=yes", "--high-priority=yes", "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--disable-shm", "-L",
            "module-null-sink sink_name=nullsink rate=" + std::to_string(rate()) + " channels=2", "-L",
            "module-native-protocol-unix socket=" + (folder_ / "pulse.sock").string() + " auth-anonymous=1", "-L",
            "module-always-sink"};
    if (options_.suspendOnIdle) argv.insert(argv.end(), {"-L", "module-suspend-on-idle timeout=1"});
  } else {
    argv = {"pipewire-pulse"};
  }
  std::vector<std::string> env = environment();
  // At this level its log tells which graph cycles each client missed.
  if (options_.kind == Kind::PipeWire) env.push_back("PIPEWIRE_DEBUG=3");
  daemon_ = std::make_unique<ChildProcess>(argv, folder_.string(), env, (folder_ / "server.log").string());
}

// Its lines read "[I][24447.792869] pw.node | [ impl-node.c: 1203 node_on_fd_events()] (parecord-0)
// client missed 2 wakeups", timed by the raw monotonic clock. That runs apart from the steady clock
// as the system's time is slewed (a quarter of a second after 15 hours up, measured), so `since` is
// carried over to it.
int SoundServer::recorderCyclesMissedSince(std::chrono::steady_clock::time_point since) const {
  if (options_.kind != Kind::PipeWire) return 0;
  using Seconds = std::chrono::duration<double>;
  timespec raw{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
  const double sinceSeconds = Seconds(since - std::chrono::steady_clock::now()).count() + static_cast<double>(raw.tv_sec) +
                              static_cast<double>(raw.tv_nsec) * 1e-9;
  static constexpr std::string_view kMissed = ") client missed ";
  std::ifstream log(folder_ / "server.log");
  int missed = 0;
  for (std::string line; std::getline(log, line);) {
    const auto recorder = line.find("(parecord-");
    const auto what = line.find(kMissed, recorder == std::string::npos ? line.size() : recorder);
    double at = 0;
    if (what == std::string::npos || std::sscanf(line.c_str(), "[%*c][%lf]", &at) != 1 || at < sinceSeconds) continue;
    missed += std::atoi(line.c_str() + what + kMissed.size());
  }
  return missed;
}

bool SoundServer::answers() const { return pactl("info").find("Server Name") != std::string::npos; }

// PipeWire's null sink is one of its own nodes, as a sound card is: it is there before
// pipewire-pulse answers and stays while that restarts (a sink loaded through pipewire-pulse goes
// with it).
void SoundServer::writePipeWireSink() const {
  const auto drop = folder_ / ".config" / "pipewire" / "pipewire.conf.d";
  std::filesystem::create_directories(drop);
  std::ofstream(drop / "nullsink.conf")
      << "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink "
         "node.name = nullsink media.class = Audio/Sink audio.position = [ FL FR ] audio.rate = "
      << rate() << " monitor.channel-volumes = true } } ]\n";
}

// The client playing silence on the null sink, where asked.
void SoundServer::prepareSink() {
  if (options_.keepBusy) {
    silence_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pacat", "--latency-msec=20", "--format=s16le", "--rate=" + std::to_string(rate()),
                                 "--channels=2", "/dev/zero"},
        folder_.string(), std::vector<std::string>{serverVariable()}, (folder_ / "pacat.log").string());
  }
}

std::string SoundServer::pactl(const std::string& arguments) const {
  std::string output;
  FILE* pipe = popen((serverVariable() + " timeout 5 pactl " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

void SoundServer::freeze() { daemon_->signal(SIGSTOP); }

void SoundServer::stall(std::chrono::milliseconds length) {
  daemon_->signal(SIGSTOP);
  std::this_thread::sleep_for(length);
  daemon_->signal(SIGCONT);
}

bool SoundServer::restart() {
  stopRecording();
  silence_.reset();
  daemon_->signal(SIGKILL);
  daemon_->waitForExit(5s);
  startProtocolServer();
  ready_ = false;
  for (int attempt = 0; attempt < 500 && !ready_; ++attempt) {
    ready_ = answers();
    if (!ready_) std::this_thread::sleep_for(10ms);
  }
  if (ready_) prepareSink();
  return ready_;
}

// PipeWire's own recorder does not stop with pipewire-pulse, as parecord does; but in takes of a
// minute it had intervals a graph cycle short that parecord had not, so it is used where the
// recorder must outlast a stop of pipewire-pulse only.
void SoundServer::startRecording(const std::string& wavPath, bool natively) {
  if (options_.kind == Kind::PulseAudio || !natively) {
    recorder_ = record("nullsink", rate(), wavPath);
    return;
  }
  recorder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"pw-record", "-P", "{ stream.capture.sink = true }", "--target", "nullsink", "--rate",
                               std::to_string(rate()), "--channels", "1", "--format", "s16", wavPath},
      folder_.string(), environment(), (folder_ / "pw-record.log").string());
}

std::unique_ptr<ChildProcess> SoundServer::record(const std::string& sink, int rate, const std::string& wavPath) const {
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{"parecord", "-d", sink + ".monitor", "--rate=" + std::to_string(rate), "--channels=1",
                               "--format=s16le", "--file-format=wav", "--latency-msec=20", wavPath},
      folder_.string(), std::vector<std::string>{serverVariable()}, (folder_ / ("parecord-" + sink + ".log")).string());
}

int SoundServer::loadNullSink(const std::string& name, int rate) const {
  const std::string index =
      pactl("load-module module-null-sink sink_name=" + name + " rate=" + std::to_string(rate) + " channels=2");
  return index.empty() ? -1 : std::atoi(index.c_str());
}

void SoundServer::unloadModule(int index) const { pactl("unload-module " + std::to_string(index)); }

bool SoundServer::ask(const Request& request) const {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "tickwell-test");
  const std::string server = serverVariable().substr(serverVariable().find('=') + 1);
  struct Answer {
    bool done = false, success = false;
  } answer;
  if (pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    pa_operation* operation = nullptr;
    for (int i = 0; i < 5000 && !answer.done; ++i) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      if (state == PA_CONTEXT_READY && !operation) {
        const auto answered = [](pa_context*, int success, void* data) {
          *static_cast<Answer*>(data) = {true, success != 0};
        };
        operation = request(context, answered, &answer);
      }
      pa_mainloop_iterate(loop, 0, nullptr);
      if (!answer.done) std::this_thread::sleep_for(1ms);
    }
    if (operation) pa_operation_unref(operation);
    // pipewire-pulse answers before it hands the change to its session manager, and a client
    // gone at once takes that message with it now and then (pactl's moves were acknowledged and
    // never made, 4 or 5 runs in 69 under a busy loop): stay a while.
    std::this_thread::sleep_for(500ms);
    pa_context_disconnect(context);
  }
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return answer.success;
}

bool SoundServer::moveInput(int input, const std::string& sink) const {
  return ask([&](pa_context* context, pa_context_success_cb_t answered, void* answer) {
    return pa_context_move_sink_input_by_name(context, static_cast<std::uint32_t>(input), sink.c_str(), answered, answer);
  });
}

bool SoundServer::setDefaultSink(const std::string& sink) const {
  return ask([&](pa_context* context, pa_context_success_cb_t answered, void* answer) {
    return pa_context_set_default_sink(context, sink.c_str(), answered, answer);
  });
}

std::string SoundServer::sinkOf(int input) const {
  // Short lists: "input<TAB>sink<TAB>..." and "sink<TAB>name<TAB>...".
  const auto fieldAfter = [](const std::string& list, const std::string& first) {
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(first + '\t', 0) == 0) {
        const std::size_t from = first.size() + 1;
        return line.substr(from, line.find('\t', from) - from);
      }
    }
    return std::string();
  };
  const std::string sink = fieldAfter(pactl("list sink-inputs short"), std::to_string(input));
  return sink.empty() ? sink : fieldAfter(pactl("list sinks short"), sink);
}

void SoundServer::stopRecording() {
  if (!recorder_) return;
  recorder_->signal(SIGINT);  // the recorder finishes the file's header on SIGINT
  recorder_->waitForExit(5s);
  recorder_.reset();
}

}  // namespace tickwell::testing
