#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace Platform {

class DataGrid;

// Paints and edits the cells of a DataGrid: numbers and dates read left to right (a minus sign
// in front) in the right-to-left grid, in typed columns and in untyped ones whose text is a
// number alike; the colour callback's colours and font, check boxes centred in boolean columns
// (toggled by a click on the current cell or Space, no editor), a drop-down of the lookup rows
// in lookup columns, and a line edit for everything else, holding the plain value and taking
// the keys the column's input filter allows (in a number column without one, the number keys
// of its field: fieldNumberFilter). Enter in an editor writes it and moves to the next
// editable cell.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(DataGrid *grid);

    // The editor open now, nullptr when none.
    QWidget *openEditor() const { return m_editor; }
    // Whether the last write of an editor was refused (its text is then kept).
    bool lastCommitFailed() const { return m_commitFailed; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool isBooleanColumn(const QModelIndex &index) const;

    DataGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_commitFailed = false;
};

} // namespace Platform
