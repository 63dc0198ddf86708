#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Alignment of a bar to an edge of its container (toolbars along the top,
// status bars along the bottom): it spans the container's width and follows
// its resizes.
constexpr int vbAlignNone = 0;
constexpr int vbAlignTop = 1;
constexpr int vbAlignBottom = 2;

class EdgeDock : public QObject {
public:
    EdgeDock(QWidget* bar, int align);
    int align() const { return align_; }
    void setAlign(int align);
    // Places the bar now (after its height changed).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> bar_;
    int align_;
};
