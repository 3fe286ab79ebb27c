#pragma once
// An engine stream whose side the test plays: it records what the engine was
// sent, hands out the chunks the test queued (one per read), and may answer
// each line through a callback. Put in place of the child process with
// TEngine::SetStreamFactory.

#include "engine/uciprocess.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fakeengine {

// What the scripted engine does; shared between the test and the stream.
struct TScript {
  std::string Received;
  std::deque<std::string> Output; // one chunk per read
  bool Alive = true;
  bool IgnoresQuit = false;
  int Kills = 0;
  int Descriptor = -1; // handed out as the output descriptor
  std::function<void(TScript &, const std::string &line)> Reply;
};

class TScriptStream : public TEngineStream {
public:
  explicit TScriptStream(std::shared_ptr<TScript> script) : Script(std::move(script)) {}
  bool Write(std::string_view bytes) override {
    Script->Received.append(bytes);
    // One write may carry several lines; each is answered on its own.
    while (!bytes.empty()) {
      const size_t end = bytes.find('\n');
      const std::string text(bytes.substr(0, end));
      bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
      if (text == "quit" && !Script->IgnoresQuit)
        Script->Alive = false;
      if (Script->Reply)
        Script->Reply(*Script, text);
    }
    return true;
  }
  void ReadAvailable(std::string &out, size_t) override {
    if (Script->Output.empty())
      return;
    out += Script->Output.front();
    Script->Output.pop_front();
  }
  bool Running() override { return Script->Alive; }
  void Kill() override {
    ++Script->Kills;
    Script->Alive = false;
  }
  int OutputDescriptor() const override { return Script->Descriptor; }

private:
  std::shared_ptr<TScript> Script;
};

} // namespace fakeengine
