#pragma once
// Typing as the user does: ASCII through key presses, anything else as the input method commits it.

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace vordane::test {

inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar character : text) {
    if (character.unicode() < 0x80) {
      QTest::keyClick(widget, character.toLatin1());
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(character));
      QCoreApplication::sendEvent(widget, &commit);
    }
  }
}

}  // namespace vordane::test
