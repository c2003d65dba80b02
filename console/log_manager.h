#pragma once
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace console {

/// The console's store of output records, oldest first: every printed line becomes one record and
/// is announced to the listeners, which put it on the screen. `T` is the enumeration of log kinds.
/// A capacity above 0 bounds the store to exactly that many records (the oldest go first); 0 or
/// below keeps every record. Appending is amortised O(1).
template <class T>
class LogManager {
 public:
  struct Log {
    Log(std::string message, std::optional<std::string> color, T logType)
        : message(std::move(message)), color(std::move(color)), logType(logType) {}
    Log(std::string message, T logType) : Log(std::move(message), std::nullopt, logType) {}

    /// Empty message, no colour, default kind.
    static Log Empty() { return Log("", T{}); }
    bool HasColor() const { return color.has_value() && !color->empty(); }
    /// The bare message, or the message in a rich-text colour tag.
    std::string ToString() const { return color ? "<color=" + *color + ">" + message + "</color>" : message; }

    bool operator==(const Log&) const = default;

    std::string message;
    std::optional<std::string> color;
    T logType;
  };
  using Listener = std::function<void(const Log&)>;

  explicit LogManager(int logCapacity) : logCapacity_(logCapacity), hasLogCapacity_(logCapacity > 0) {}

  /// A plain record; an empty message appends Log::Empty().
  void Output(std::string info, T type) { Append(info.empty() ? Log::Empty() : Log(std::move(info), type)); }
  /// A coloured record; an empty colour is the plain form, an empty message appends Log::Empty().
  void Output(std::string info, std::string color, T type) {
    if (color.empty()) {
      Output(std::move(info), type);
      return;
    }
    Append(info.empty() ? Log::Empty() : Log(std::move(info), std::move(color), type));
  }

  /// The records themselves, oldest first; reflects later appends.
  const std::deque<Log>& AllLogs() const { return logs_; }

  /// The last `count` records, oldest first; nothing for a count of 0 or below.
  std::vector<Log> GetLastLogs(int count) const {
    if (count <= 0) return {};
    const std::size_t n = std::min(static_cast<std::size_t>(count), logs_.size());
    return std::vector<Log>(logs_.end() - static_cast<std::ptrdiff_t>(n), logs_.end());
  }

  /// The last `count` records of one kind, oldest first; nothing for a count of 0 or below.
  /// O(records walked back from the newest).
  std::vector<Log> GetLastLogs(int count, T type) const {
    std::vector<Log> out;
    if (count <= 0) return out;
    for (auto it = logs_.rbegin(); it != logs_.rend() && static_cast<int>(out.size()) < count; ++it)
      if (it->logType == type) out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
  }

  /// Called with each record after it was appended; returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }

  int logCapacity() const { return logCapacity_; }
  bool hasLogCapacity() const { return hasLogCapacity_; }

 private:
  struct Entry {
    int id;
    Listener fn;
  };

  void Append(Log log) {
    logs_.push_back(std::move(log));
    if (hasLogCapacity_) {
      while (logs_.size() > static_cast<std::size_t>(logCapacity_)) logs_.pop_front();
    }
    if (listeners_.empty()) return;
    const Log appended = logs_.back();  // a listener may append and trim
    const auto copy = listeners_;  // a listener may unsubscribe itself
    for (const auto& e : copy) e.fn(appended);
  }

  const int logCapacity_;
  const bool hasLogCapacity_;
  std::deque<Log> logs_;
  std::vector<Entry> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace console
