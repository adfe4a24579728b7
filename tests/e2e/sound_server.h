#pragma once

#include <pulse/context.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace tickwell::testing {

// A private sound server with a null sink, so a test can record exactly what a program played:
// a PulseAudio daemon, or PipeWire with its session manager and its PulseAudio socket
// (pipewire-pulse), as most desktops run it. Like a desktop's server it runs with real-time
// priority where it may.
class SoundServer {
 public:
  enum class Kind { PulseAudio, PipeWire };
  struct Options {
    Kind kind = Kind::PulseAudio;
    // Another client keeps the sink playing silence (a null sink left to idle holds two seconds
    // of latency, which no real device does); without it the program is alone on the sink.
    bool keepBusy = true;
    // The sink suspends after a second with no stream playing, as a desktop's does.
    bool suspendOnIdle = false;
  };

  SoundServer(const std::filesystem::path& folder, Options options);
  explicit SoundServer(const std::filesystem::path& folder) : SoundServer(folder, Options{}) {}
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ready() const { return ready_; }
  const char* name() const { return options_.kind == Kind::PulseAudio ? "PulseAudio" : "PipeWire"; }
  // The null sink's rate, and so the recording's.
  int rate() const { return options_.kind == Kind::PulseAudio ? 50000 : 48000; }
  // "PULSE_SERVER=...", for a client's environment.
  std::string serverVariable() const;
  // Runs pactl against the server and returns what it printed.
  std::string pactl(const std::string& arguments) const;
  // Records the null sink's output, mono 16-bit, into `wavPath` until stopRecording(); under
  // PipeWire `natively` by PipeWire's own client rather than one of pipewire-pulse.
  void startRecording(const std::string& wavPath, bool natively = false);
  void stopRecording();
  // The graph cycles that recorders through pipewire-pulse missed since `since`, as its log tells:
  // a recording lacks them, so the clicks after one come that much early in it. Always 0 under
  // PulseAudio, which keeps no such log.
  int recorderCyclesMissedSince(std::chrono::steady_clock::time_point since) const;
  // A second device: a null sink of its own rate, loaded through the server (a headset plugged
  // in); its module's index, for unloadModule (the headset gone), or -1.
  int loadNullSink(const std::string& name, int rate) const;
  void unloadModule(int index) const;
  // Asks the server to move sink input `input` to `sink`, as a volume mixer does; false if it
  // refused.
  bool moveInput(int input, const std::string& sink) const;
  // Makes `sink` the default output, as a desktop's sound settings do; false if refused.
  bool setDefaultSink(const std::string& sink) const;
  // The name of the sink that sink input `input` plays on now, or "" if there is none.
  std::string sinkOf(int input) const;
  // Records `sink`'s output through the server, mono 16-bit, until the process is ended with SIGINT.
  std::unique_ptr<ChildProcess> record(const std::string& sink, int rate, const std::string& wavPath) const;
  // Stops the server dead, as a hung sound server: it keeps its socket but never answers.
  void freeze();
  // Stops the server that clients talk to for `length`, as a starved or swapped-out one stops.
  void stall(std::chrono::milliseconds length);
  // Kills the server that clients talk to (pipewire-pulse under PipeWire) and starts it again on
  // the same socket, as a crash or an update does. False if it did not come back.
  bool restart();

 private:
  // Sends one request through a libpulse client of its own and returns whether it succeeded.
  using Request = std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>;
  bool ask(const Request& request) const;
  std::vector<std::string> environment() const;
  void startProtocolServer();
  bool answers() const;
  void writePipeWireSink() const;
  void prepareSink();

  std::filesystem::path folder_;
  Options options_;
  std::vector<std::unique_ptr<ChildProcess>> session_;  // D-Bus, PipeWire and its session manager
  std::unique_ptr<ChildProcess> daemon_;                // the server that speaks the PulseAudio protocol
  std::unique_ptr<ChildProcess> recorder_;
  std::unique_ptr<ChildProcess> silence_;
  bool ready_ = false;
};

}  // namespace tickwell::testing
