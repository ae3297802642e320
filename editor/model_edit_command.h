#pragma once
// One change to one model of the document, for the undo stack. The change has already been made when
// the command is pushed; undo and redo swap the model's whole record and show it.

#include <QUndoCommand>
#include <functional>

#include "specset/spec_set.h"

namespace vordane {

// Puts `content` into model `model` of the document and shows that model.
using ApplyModel = std::function<void(int model, const ModelSpec& content)>;

class ModelEditCommand : public QUndoCommand {
 public:
  ModelEditCommand(ApplyModel apply, int model, ModelSpec before, ModelSpec after, const QString& text);

  void undo() override;
  void redo() override;

 private:
  ApplyModel apply_;
  int model_;
  ModelSpec before_;
  ModelSpec after_;
  bool done_ = true;  // the first redo comes from the push, after the edit was made in place
};

}  // namespace vordane
