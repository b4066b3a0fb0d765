/*
 * Appends request lines to one file opened at construction; a mutex spans each write and its
 * flush, so lines from several threads do not mix.
 */
#include "request_log.h"

#include <stdexcept>

namespace bz::fixture {

RequestLog::RequestLog(const std::string& path) : file_(path, std::ios::app | std::ios::binary) {
  if (!file_) throw std::runtime_error("cannot open the log \"" + path + "\" for appending");
}

void RequestLog::Write(std::string_view method, std::string_view target, int status) {
  const std::lock_guard lock(mutex_);
  file_ << method << ' ' << target << ' ' << status << '\n' << std::flush;
}

}  // namespace bz::fixture
