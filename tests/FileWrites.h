#pragma once
// Counts the writes of one file in its folder: an atomic write replaces it,
// a first write of a new file may write it in place.
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

class FileWrites {
 public:
  explicit FileWrites(const std::string& file)
      : name_(file.substr(file.rfind('/') + 1)), fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, file.substr(0, file.rfind('/')).c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~FileWrites() { close(fd_); }
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;

  // The writes since the counter was made.
  int Count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      for (const char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len && name_ == event->name) ++count_;
        at += sizeof(inotify_event) + event->len;
      }
    return count_;
  }

 private:
  std::string name_;
  int fd_;
  int count_ = 0;
};
