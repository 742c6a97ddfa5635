// The host with the part modeller and the add-in in this process, fed by one script (with its
// front end for "@" lines), for benchmarks that time commands through the add-in.
#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeEngine.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "frontend.h"
#include "mcad/amiapp.h"

// The host with the part modeller and the add-in, fed by one script; every printed text is kept
// with the time it was printed.
class ScriptHost {
 public:
  explicit ScriptHost(const std::string& script) : input_(script) {
    CaeEngine::ResetState();
    frontEnd_ = std::make_unique<cadhost::FrontEnd>(input_, false, false, [this](const std::string& t) { Keep(t); });
    frontEnd_->install();
    cadhost::setPrintEcho([this](std::string_view t) { Keep(std::string(t)); });
    cadhost::setScriptMode(true);
    cadhost::startHost(true);
    ok_ = mcadLoadApiModule() && acrxModuleAttach() &&
          acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint);
  }
  ~ScriptHost() {
    cadhost::setPrintEcho({});
    cadhost::shutdownHost();
    acrxModuleDetach();
    cadhost::clearInput();
    frontEnd_.reset();
  }
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Runs `commands` commands; seconds taken.
  double Run(int commands) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < commands && ok_; ++i) ok_ = cadhost::runNextCommand() && cadhost::failedLines() == 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bool Ok() const { return ok_; }
  std::string Output() const {
    std::string all;
    for (const auto& [at, text] : printed_) all += text;
    return all;
  }
  // When each text holding `mark` was printed.
  std::vector<std::chrono::steady_clock::time_point> TimesOf(const std::string& mark) const {
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto& [at, text] : printed_)
      if (text.find(mark) != std::string::npos) times.push_back(at);
    return times;
  }

 private:
  void Keep(const std::string& text) { printed_.emplace_back(std::chrono::steady_clock::now(), text); }
  std::istringstream input_;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> printed_;
  std::unique_ptr<cadhost::FrontEnd> frontEnd_;
  bool ok_ = false;
};
