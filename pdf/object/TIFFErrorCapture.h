#pragma once
// Replaces libtiff's process-wide error and warning handlers for the life of
// one object: errors are recorded (the first one wins) and the handler
// returns to libtiff, which then fails the call it was in; warnings are
// discarded, but for those that tell of a JPEG strip or tile that may hold
// less than its rows, which are recorded as errors (see below). The
// caller's handlers are put back by the destructor, on every way out. Nothing is ever thrown
// through libtiff's C frames: the code using libtiff checks each result and HasError(), and raises
// its own error after the C call has returned.
//
// libtiff's handlers are process-wide, so only one thread may use libtiff
// while a capture is alive. Captures nest: an inner one records the errors
// until it ends, then the outer one records again.
#include <tiffio.h>

#include <cstdint>
#include <string>

class TIFFErrorCapture {
 public:
  TIFFErrorCapture();
  ~TIFFErrorCapture();
  TIFFErrorCapture(const TIFFErrorCapture&) = delete;
  TIFFErrorCapture& operator=(const TIFFErrorCapture&) = delete;

  // True once libtiff has reported an error through the handler. libtiff
  // decodes a JPEG strip or tile whose JPEG data hold fewer rows or columns
  // than the piece ("JPEGPreDecode: Improper JPEG strip/tile size, ...") or
  // end before its rows do as a whole piece, only warning: the rows missing
  // are left as the buffer held them, or grey. The first warning counts as
  // an error here, so that the call that decoded the piece is taken as
  // failed; so does any warning libjpeg passes on ("JPEGLib": the first of
  // a piece only, whatever came after it), which JPEGWarning() tells, for
  // the caller to judge the piece by what its data hold.
  bool HasError() const { return has_error_; }
  // The error recorded is a warning of libjpeg's.
  bool JPEGWarning() const { return has_error_ && jpeg_warning_; }
  // The module libtiff named for the first error (may be empty) and its
  // formatted message, each cut to kFieldSize - 1 bytes.
  const std::string& Module() const { return module_; }
  const std::string& Message() const { return message_; }
  // "module: message", or the message alone when there is no module.
  std::string Text() const;
  // Forgets the recorded error.
  void Clear();

  static constexpr size_t kFieldSize = 1024;

  // Drops the errors libtiff reports on a tag the caller does not use
  // (`used` answers false for it) while it reads a directory: a tag of a
  // type it does not know ("Defined set_field_type of custom tag 65000 (Tag
  // 65000) is TIFF_SETGET_UNDEFINED and thus tag is not read from file"),
  // which it then passes over. libtiff names such a tag in its message only.
  void PardonUnusedTags(bool (*used)(uint32_t tag)) { tag_used_ = used; }
  // Records an error of the caller's in place of the one recorded, if any.
  void Replace(const std::string& module, const std::string& message);

  // While one lives, the errors libtiff reports are dropped: for a step
  // whose failure leaves nothing the caller uses (a tag value it never
  // reads, which libtiff then leaves unset).
  class Pardon {
   public:
    Pardon();
    ~Pardon();
    Pardon(const Pardon&) = delete;
    Pardon& operator=(const Pardon&) = delete;

   private:
    TIFFErrorCapture* capture_;
  };

 private:
  static void ErrorHandler(const char* module, const char* format, va_list args);
  static void WarningHandler(const char* module, const char* format, va_list args);
  void Record(const char* module, const char* format, va_list args);

  TIFFErrorHandler previous_error_;
  TIFFErrorHandler previous_warning_;
  TIFFErrorCapture* outer_;
  bool has_error_ = false;
  bool jpeg_warning_ = false;
  int pardons_ = 0;
  bool (*tag_used_)(uint32_t tag) = nullptr;
  std::string module_;
  std::string message_;
};
