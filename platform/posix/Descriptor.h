#pragma once
// A descriptor the code that opened it owns: closed when it goes, so no path
// through a function leaves one open.

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace platform {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // The number, -1 when none is open.
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Hands the number over: it is no longer closed here.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A descriptor several holders share (the folders of walks that start
// where another ended): closed when the last goes; a copy costs no call.
class SharedDescriptor {
 public:
  SharedDescriptor() = default;
  explicit SharedDescriptor(Descriptor fd) {
    if (fd.IsOpen()) fd_ = std::make_shared<Descriptor>(std::move(fd));
  }
  int Get() const { return fd_ ? fd_->Get() : -1; }
  bool IsOpen() const { return fd_ != nullptr; }

 private:
  std::shared_ptr<const Descriptor> fd_;
};

// A second descriptor of the same open file (sharing its place in it), kept
// from programs the process starts; unopened, with errno, when none can be
// had.
inline Descriptor DuplicateOf(int fd) { return Descriptor(fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

}  // namespace platform
