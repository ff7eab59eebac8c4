// Entry texts of the window as the core's parsers take them: UTF-8 bytes
// with a one-byte decimal separator.
#pragma once

#include <QChar>
#include <QLineEdit>
#include <QString>
#include <string>

namespace tarvex::ui {

// The separator handed to the parsers. A locale whose separator is not
// ASCII (U+066B, for one) cannot be passed as one byte; its separator is
// then written as '.' in the text (EntryString) and parsed as '.'.
inline char ParserSeparator(QChar sep) {
  return sep.unicode() < 0x80 ? static_cast<char>(sep.unicode()) : '.';
}

// The box text as UTF-8, the locale's separator in the form ParserSeparator
// expects. Any other non-ASCII character stays and makes the parse fail.
inline std::string EntryString(const QString& text, QChar sep) {
  if (sep.unicode() < 0x80) return text.toStdString();
  QString t = text;
  t.replace(sep, QLatin1Char('.'));
  return t.toStdString();
}

// A number formatted with ParserSeparator(sep), shown with sep itself.
inline QString DisplayNumber(const std::string& formatted, QChar sep) {
  QString t = QString::fromStdString(formatted);
  if (sep.unicode() >= 0x80) t.replace(QLatin1Char('.'), sep);
  return t;
}

// A diameter as a design file holds it (full stop), shown with sep.
inline QString DisplayEntry(const std::string& text, QChar sep) {
  QString t = QString::fromStdString(text);
  if (sep != QLatin1Char('.')) t.replace(QLatin1Char('.'), sep);
  return t;
}

// Sets a box's text only when it differs, so that the same text raises no
// change event.
inline void SetBoxText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

}  // namespace tarvex::ui
