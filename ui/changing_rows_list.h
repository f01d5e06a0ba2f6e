#pragma once

#include <QListWidget>
#include <QSize>
#include <QVector>

#include <vector>

// A list whose rows change often (the schedule, the standings), drawn as a
// QListWidget. A QListWidget lays out all its rows again after any row's data
// changed and then repaints every row it shows, so a win that changes two rows
// of the schedule drew the whole list. A list of one column of rows top to
// bottom lays out by each row's height and the widest row alone; this one
// keeps the layout while a changed row leaves both as they were, and then
// repaints only that row. Any other change is laid out as before.
class ChangingRowsList : public QListWidget {
 public:
  explicit ChangingRowsList(QWidget* parent = nullptr) : QListWidget(parent) {}

  void doItemsLayout() override;

 protected:
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QVector<int>& roles = QVector<int>()) override;

 private:
  // Whether the layout is made of the row heights and the widest row only.
  bool laid_out_by_row_sizes() const;
  bool keeps_layout(int row);
  QSize row_size(int row) const;

  // Each row's size as the last layout had it, and the widest of them.
  std::vector<QSize> laid_out_;
  int widest_ = 0;
};
