/*
 * Sends each line through one borrowed sink pointer, or to stderr while that is null; fputs adds
 * no newline.
 */
#include "host/operator/tell_operator.h"

#include <cstdio>

namespace host {

namespace {

pc::OutputSink* g_errors = nullptr;

}  // namespace

void tell_operator(const std::string& line) {
  if (g_errors != nullptr) {
    g_errors->write(line);
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

void set_operator_output(pc::OutputSink* errors) { g_errors = errors; }

}  // namespace host
