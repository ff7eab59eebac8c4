// A titled group of radio buttons with an item index (-1 for none) and one
// Click signal, raised only when the index really changes, whether the user
// or the code changes it.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const { return index_; }
  // Selects item i (-1 or out of range: none); raises Click when it changes.
  void SetItemIndex(int i);
  int Count() const;
  QRadioButton* Button(int i) const;
  // The item the Tab key stops at: the selected one, or the first.
  QRadioButton* TabStop() const;

 signals:
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateTabStops();
  void LayoutItems();

  QButtonGroup* group_ = nullptr;
  int index_ = -1;
};
