#include "pdf/object/JPEGErrorManager.h"

#include <cstring>

#include <jerror.h>

namespace {

void ErrorExit(j_common_ptr info) {
  // err points at pub, the first member, so this is the whole manager.
  JPEGErrorManager* manager = reinterpret_cast<JPEGErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings and trace messages are not shown: the programs have no console,
// and a warning never changes a result.
void OutputMessage(j_common_ptr) {}

// Notes the warning of data that ended early, then counts it as libjpeg does.
void EmitMessage(j_common_ptr info, int level) {
  JPEGErrorManager* manager = reinterpret_cast<JPEGErrorManager*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER) manager->dataEnded = true;
  manager->standardEmit(info, level);
}

}  // namespace

jpeg_error_mgr* JPEGErrorManager::Install() {
  std::memset(message, 0, sizeof message);
  dataEnded = false;
  jpeg_std_error(&pub);
  standardEmit = pub.emit_message;
  pub.emit_message = &EmitMessage;
  pub.error_exit = &ErrorExit;
  pub.output_message = &OutputMessage;
  return &pub;
}
