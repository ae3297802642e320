/*
 * Swaps a model between two stored records through a callback; done_ keeps redo() from applying
 * anything until undo() has put the earlier record back.
 */
#include "editor/model_edit_command.h"

namespace vordane {

ModelEditCommand::ModelEditCommand(ApplyModel apply, int model, ModelSpec before, ModelSpec after, const QString& text)
    : QUndoCommand(text),
      apply_(std::move(apply)),
      model_(model),
      before_(std::move(before)),
      after_(std::move(after)) {}

void ModelEditCommand::undo() {
  apply_(model_, before_);
  done_ = false;
}

void ModelEditCommand::redo() {
  if (done_) return;
  apply_(model_, after_);
  done_ = true;
}

}  // namespace vordane
