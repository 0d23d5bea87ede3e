// prompts.cpp - password sources and progress bars of the dpf command.

#include "prompts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files.h"

namespace dpf {

namespace {

constexpr int kBarWidth = 30;
constexpr auto kWatchPeriod = std::chrono::milliseconds(100);

// Cuts one trailing line end (a password file usually ends in one).
std::string WithoutLineEnd(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Reads one line from the terminal with echo off; nullopt when there is no terminal.
std::optional<std::string> PromptWithoutEcho(const char* question) {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (terminal < 0) return std::nullopt;
  termios saved {};
  const bool haveTerminal = tcgetattr(terminal, &saved) == 0;
  if (haveTerminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(terminal, TCSAFLUSH, &quiet);
  }
  if (write(terminal, question, std::char_traits<char>::length(question)) < 0) {}
  std::string line;
  char c = 0;
  while (read(terminal, &c, 1) == 1 && c != '\n') line += c;
  if (haveTerminal) tcsetattr(terminal, TCSAFLUSH, &saved);
  if (write(terminal, "\n", 1) < 0) {}
  close(terminal);
  return haveTerminal ? std::optional<std::string>(line) : std::nullopt;
}

// The password from the named file: its first line.
std::optional<std::string> PasswordFromFile(const std::string& path, std::string* error) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return std::nullopt;
  std::string text(bytes.begin(), bytes.end());
  const std::size_t lineEnd = text.find('\n');
  if (lineEnd != std::string::npos) text.resize(lineEnd + 1);
  return WithoutLineEnd(text);
}

// The password typed at the terminal, twice when asked to confirm.
std::optional<std::string> PasswordFromPrompt(bool confirm, std::string* error) {
  std::optional<std::string> first = PromptWithoutEcho("Password: ");
  if (!first) {
    *error = "no password: give --password-file FILE, set DPF_PASSWORD, or run on a terminal";
    return std::nullopt;
  }
  if (confirm) {
    std::optional<std::string> second = PromptWithoutEcho("Password again: ");
    if (!second || *second != *first) {
      *error = "the two passwords differ";
      return std::nullopt;
    }
  }
  return first;
}

}  // namespace

// The password from the first source that has one.
std::optional<std::string> ReadPassword(const Arguments& arguments, bool confirm, bool mayPrompt, std::string* error) {
  std::optional<std::string> password;
  if (arguments.HasValue("--password-file")) {
    password = PasswordFromFile(arguments.Value("--password-file"), error);
  } else if (const char* variable = std::getenv(kPasswordVariable)) {
    password = std::string(variable);
  } else if (mayPrompt) {
    password = PasswordFromPrompt(confirm, error);
  } else {
    *error = "the package is protected: give --password-file FILE or set DPF_PASSWORD";
  }
  if (password && (password->size() < kPasswordMin || password->size() > kPasswordMax)) {
    *error = "a password has 8 to 56 bytes";
    return std::nullopt;
  }
  return password;
}

// A bar that draws itself only on a terminal.
ProgressBar::ProgressBar(const std::string& label) : label_(label), enabled_(isatty(STDERR_FILENO) == 1) {}

// Clears the bar's line.
ProgressBar::~ProgressBar() {
  if (enabled_ && lastPercent_ >= 0) std::fprintf(stderr, "\r%*s\r", kBarWidth + 40, "");
}

// Redraws when the whole percentage changed.
void ProgressBar::Show(long long done, long long total) {
  if (!enabled_ || total <= 0) return;
  if (done > total) done = total;
  if (done < 0) done = 0;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  const int filled = percent * kBarWidth / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "##############################",
               kBarWidth - filled, "", percent);
  std::fflush(stderr);
}

// Starts watching the file.
FileGrowthBar::FileGrowthBar(const std::string& label, const std::string& path, long long expected)
    : bar_(label) {
  if (isatty(STDERR_FILENO) != 1) return;
  watcher_ = std::thread([this, path, expected] {
    while (!stop_.load()) {
      bar_.Show(FileLength(path), expected);
      std::this_thread::sleep_for(kWatchPeriod);
    }
  });
}

// Stops the watching thread.
FileGrowthBar::~FileGrowthBar() {
  stop_.store(true);
  if (watcher_.joinable()) watcher_.join();
}

}  // namespace dpf
