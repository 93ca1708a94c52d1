#include "pdf/object/TIFFErrorCapture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// The capture that receives libtiff's errors now; the handlers are
// process-wide plain functions, so the receiver is found through this.
TIFFErrorCapture* g_current = nullptr;
}  // namespace

TIFFErrorCapture::TIFFErrorCapture() : outer_(g_current) {
  previous_warning_ = TIFFSetWarningHandler(&TIFFErrorCapture::WarningHandler);
  previous_error_ = TIFFSetErrorHandler(&TIFFErrorCapture::ErrorHandler);
  g_current = this;
}

TIFFErrorCapture::~TIFFErrorCapture() {
  g_current = outer_;
  TIFFSetErrorHandler(previous_error_);
  TIFFSetWarningHandler(previous_warning_);
}

std::string TIFFErrorCapture::Text() const {
  if (module_.empty()) return message_;
  return module_ + ": " + message_;
}

void TIFFErrorCapture::Clear() {
  has_error_ = false;
  jpeg_warning_ = false;
  module_.clear();
  message_.clear();
}

namespace {

// The tag an error of libtiff's reading of a directory is about, when its
// message is one of those that name a tag the reading then passes over,
// the tag's number their first argument.
bool TellsOfATagPassedOver(const char* module, const char* format, va_list args, uint32_t& tag) {
  if (module == nullptr || format == nullptr || std::strcmp(module, "TIFFFetchNormalTag") != 0)
    return false;
  static const char* const kPassedOver[] = {"Defined set_field_type of custom tag %",
                                            "No definition found for tag %"};
  for (const char* start : kPassedOver) {
    if (std::strncmp(format, start, std::strlen(start)) != 0) continue;
    va_list copy;
    va_copy(copy, args);
    tag = va_arg(copy, unsigned);
    va_end(copy);
    return true;
  }
  return false;
}

}  // namespace

void TIFFErrorCapture::ErrorHandler(const char* module, const char* format, va_list args) {
  TIFFErrorCapture* capture = g_current;
  if (capture == nullptr || capture->has_error_ || capture->pardons_ > 0) return;
  uint32_t tag = 0;
  if (capture->tag_used_ != nullptr && TellsOfATagPassedOver(module, format, args, tag) &&
      !capture->tag_used_(tag)) {
    return;
  }
  capture->Record(module, format, args);
}

void TIFFErrorCapture::Replace(const std::string& module, const std::string& message) {
  has_error_ = true;
  jpeg_warning_ = false;
  module_ = module.substr(0, kFieldSize - 1);
  message_ = message.substr(0, kFieldSize - 1);
}

TIFFErrorCapture::Pardon::Pardon() : capture_(g_current) {
  if (capture_ != nullptr) ++capture_->pardons_;
}

TIFFErrorCapture::Pardon::~Pardon() {
  if (capture_ != nullptr) --capture_->pardons_;
}

void TIFFErrorCapture::Record(const char* module, const char* format, va_list args) {
  has_error_ = true;
  module_ = module != nullptr ? module : "";
  if (module_.size() >= kFieldSize) module_.resize(kFieldSize - 1);
  char text[kFieldSize];
  text[0] = '\0';
  if (format != nullptr) {
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
  }
  message_ = text;
}

namespace {

// The warning of libtiff that a JPEG strip or tile holds fewer rows or
// columns than it declares, by its module and the message as formatted.
bool TellsOfAnImproperSize(const char* module, const char* format, va_list args) {
  if (std::strcmp(module, "JPEGPreDecode") != 0) return false;
  char text[TIFFErrorCapture::kFieldSize];
  va_list copy;
  va_copy(copy, args);
  std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  static const char kImproperSize[] = "Improper JPEG strip/tile size";
  return std::strncmp(text, kImproperSize, sizeof kImproperSize - 1) == 0;
}

}  // namespace

void TIFFErrorCapture::WarningHandler(const char* module, const char* format, va_list args) {
  TIFFErrorCapture* capture = g_current;
  if (capture == nullptr || capture->has_error_ || module == nullptr || format == nullptr) return;
  if (std::strcmp(module, "JPEGLib") == 0) {
    capture->Record(module, format, args);
    capture->jpeg_warning_ = true;
  } else if (TellsOfAnImproperSize(module, format, args)) {
    capture->Record(module, format, args);
  }
}
