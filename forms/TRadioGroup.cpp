#include "forms/TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    button->setObjectName(QStringLiteral("item%1").arg(i));
    group_->addButton(button, i);
  }
  // idToggled fires for the button losing the check and for the one gaining
  // it; only the latter changes the index.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked && id != index_) {
      index_ = id;
      UpdateTabStops();
      emit Click();
    }
  });
  UpdateTabStops();
}

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

QRadioButton* TRadioGroup::Button(int i) const {
  return qobject_cast<QRadioButton*>(group_->button(i));
}

void TRadioGroup::SetItemIndex(int i) {
  if (i < 0 || i >= Count()) i = -1;
  if (i == index_) return;
  if (i >= 0) {
    Button(i)->setChecked(true);  // the idToggled handler raises Click
    return;
  }
  // An exclusive group keeps one button checked; lift that for a moment.
  group_->setExclusive(false);
  if (QAbstractButton* checked = group_->checkedButton()) checked->setChecked(false);
  group_->setExclusive(true);
  index_ = -1;
  UpdateTabStops();
  emit Click();
}

// Tab enters the group at its selected item (the first when none is
// selected); the arrow keys move between the items.
void TRadioGroup::UpdateTabStops() {
  const int stop = index_ >= 0 ? index_ : 0;
  for (int i = 0; i < Count(); ++i)
    Button(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QRadioButton* TRadioGroup::TabStop() const { return Count() > 0 ? Button(index_ >= 0 ? index_ : 0) : nullptr; }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayoutItems();
}

// The caption's height decides where the items start.
void TRadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) LayoutItems();
}

// The items share the height under the caption evenly, one column.
void TRadioGroup::LayoutItems() {
  const int n = Count();
  if (n == 0) return;
  const QRect area = contentsRect();  // inside the frame, under the caption
  const int itemHeight = area.height() / n;
  for (int i = 0; i < n; ++i)
    Button(i)->setGeometry(area.left() + 6, area.top() + i * itemHeight, area.width() - 8, itemHeight);
}
