// Every control of a template stays within its own place: no two controls cover each other, except a
// group box and what it frames.
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/dialog_builder.h"
#include "ui/form_fonts.h"
#include "res/dialog_template.h"

namespace vordane::test {
namespace {

// Compares template coordinates, not pixels, and lets edges coincide: a group box at x 10 with
// width 100 frames a control at x 20 with width 90, but not one with width 91.
bool Frames(const res::ControlTemplate& box, const res::ControlTemplate& inner) {
  return box.kind == res::ControlKind::GroupBox && box.x <= inner.x && box.y <= inner.y &&
         inner.x + inner.width <= box.x + box.width && inner.y + inner.height <= box.y + box.height;
}

TEST(TemplateLayout, NoTwoControlsOverlap) {
  InstallJapaneseFonts();
  for (const res::DialogTemplate* dialog :
       {&res::AboutDialogTemplate(), &res::EditorFormTemplate(), &res::LogViewerDialogTemplate()}) {
    SCOPED_TRACE(dialog->id);
    QWidget form;
    const DialogControls controls = BuildDialogControls(*dialog, &form);
    const QList<QWidget*>& widgets = controls.widgets();
    // Widgets and template controls are paired by index below, so a differing count has to end the
    // test before either list is read out of range.
    ASSERT_EQ(widgets.size(), static_cast<qsizetype>(dialog->controls.size()));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
      for (qsizetype j = i + 1; j < widgets.size(); ++j) {
        const res::ControlTemplate& a = dialog->controls[static_cast<std::size_t>(i)];
        const res::ControlTemplate& b = dialog->controls[static_cast<std::size_t>(j)];
        // Asked both ways round, because the group box may stand before or after what it frames in
        // the template.
        if (Frames(a, b) || Frames(b, a)) continue;
        // Uses the pixel geometry of the built widgets. Neighbours that only touch pass: one
        // covering x 0 to 9 and one starting at 10 have an empty intersection.
        const QRect overlap = widgets[i]->geometry() & widgets[j]->geometry();
        EXPECT_TRUE(overlap.isEmpty()) << "controls " << a.id << " \"" << a.text << "\" at " << a.x << "," << a.y
                                       << " and " << b.id << " \"" << b.text << "\" at " << b.x << "," << b.y
                                       << " share " << overlap.width() << "x" << overlap.height() << " px";
      }
    }
  }
}

}  // namespace
}  // namespace vordane::test
