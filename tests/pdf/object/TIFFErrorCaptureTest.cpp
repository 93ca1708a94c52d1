/*
 * Checks that TIFFErrorCapture, while it lives, takes libtiff's errors and warnings in place of
 * the handlers set before it. It keeps only the first error's module and formatted message, flags
 * warnings from "JPEGLib", drops errors raised under a Pardon, and restores the earlier handlers
 * when it ends.
 */
#include "pdf/object/TIFFErrorCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

// Counts for the handlers installed before the capture; they stay zero while a capture lives, so
// it passes nothing on.
int g_errors = 0;
int g_warnings = 0;
void CountError(const char*, const char*, va_list) { ++g_errors; }
void CountWarning(const char*, const char*, va_list) { ++g_warnings; }

TEST(TIFFErrorCaptureTest, RecordsTheFirstErrorAndRestoresHandlers) {
  TIFFErrorHandler previousError = TIFFSetErrorHandler(&CountError);
  TIFFErrorHandler previousWarning = TIFFSetWarningHandler(&CountWarning);
  g_errors = 0;
  g_warnings = 0;
  {
    TIFFErrorCapture capture;
    EXPECT_FALSE(capture.HasError());
    TIFFWarning("module", "only a warning");  // as are JPEG ones but of a piece decoded short
    TIFFWarning("JPEGPreDecode", "JPEG strip size exceeds expected dimensions, expected 32x8");
    {
      TIFFErrorCapture::Pardon pardon;  // errors dropped while it lives
      TIFFError("_TIFFVSetField", "Null count for \"Tag 34022\"");
    }
    EXPECT_FALSE(capture.HasError());
    TIFFError("TIFFReadDirectory", "bad value %d for %s", 7, "tag");
    // A second error does not replace the first, so Module still names the first one's.
    TIFFError("other", "second error");
    ASSERT_TRUE(capture.HasError());
    EXPECT_EQ(capture.Module(), "TIFFReadDirectory");
    EXPECT_EQ(capture.Message(), "bad value 7 for tag");
    EXPECT_EQ(capture.Text(), "TIFFReadDirectory: bad value 7 for tag");
    // Neither warning above sets the flag; the JPEGLib one below does.
    EXPECT_FALSE(capture.JPEGWarning());
    capture.Clear();
    EXPECT_FALSE(capture.HasError());
    // Any warning of libjpeg's is recorded, for the caller to judge the piece.
    TIFFWarning("JPEGLib", "%s", "Corrupt JPEG data: 2 extraneous bytes before marker 0xd9");
    EXPECT_TRUE(capture.JPEGWarning());
    EXPECT_EQ(capture.Text(), "JPEGLib: Corrupt JPEG data: 2 extraneous bytes before marker 0xd9");
    capture.Clear();
    // With a null module, Text is the message alone, with no ": " before it.
    TIFFError(nullptr, "no module");
    EXPECT_EQ(capture.Module(), "");
    EXPECT_EQ(capture.Text(), "no module");
    // Fields are cut to fit 1024 bytes with their terminator.
    capture.Clear();
    const std::string longText(5000, 'x');
    TIFFError(longText.c_str(), "%s", longText.c_str());
    EXPECT_EQ(capture.Module().size(), TIFFErrorCapture::kFieldSize - 1);
    EXPECT_EQ(capture.Message().size(), TIFFErrorCapture::kFieldSize - 1);
  }
  EXPECT_EQ(g_errors, 0);
  EXPECT_EQ(g_warnings, 0);
  TIFFError("after", "reaches the caller's handler");
  EXPECT_EQ(g_errors, 1);
  // Swapping the handlers back yields the counting functions, so the capture's destructor had
  // reinstated them.
  EXPECT_EQ(TIFFSetErrorHandler(previousError), &CountError);
  EXPECT_EQ(TIFFSetWarningHandler(previousWarning), &CountWarning);
}

TEST(TIFFErrorCaptureTest, NestedCapturesEachGetTheirOwnErrors) {
  TIFFErrorCapture outer;
  {
    TIFFErrorCapture inner;
    TIFFError("inner", "first");
    EXPECT_TRUE(inner.HasError());
    // The inner capture's error stays with it and never reaches the outer one.
    EXPECT_FALSE(outer.HasError());
  }
  TIFFError("outer", "second");
  ASSERT_TRUE(outer.HasError());
  EXPECT_EQ(outer.Module(), "outer");
}

}  // namespace
