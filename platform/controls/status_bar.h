/*
 * Declares a status bar whose panels are thin handles on Qt labels. Callers reach a Panel through
 * StatusBar::Panels(), by 1-based index or by key, and a Panel uses bar_ to have the row laid out
 * again. StatusBar holds the list, and the list owns its Panel objects.
 */
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/forms/control.h"

class EdgeDock;
class QLabel;
class QHBoxLayout;
class StatusBar;

constexpr int sbrNoAutoSize = 0;
constexpr int sbrSpring = 1;
constexpr int sbrContents = 2;

class Panel {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    QString Text() const;
    void SetText(const QString& text);
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);
    // In the container's units.
    float Width() const;
    void SetWidth(float width);
    int AutoSize() const { return autoSize_; }
    void SetAutoSize(int autoSize);

private:
    friend class Panels;
    StatusBar* bar_ = nullptr;
    // A child of the bar's widget; Remove and Clear delete it along with its Panel.
    QLabel* label_ = nullptr;
    // 1-based; rewritten by relayout() after an insert or removal.
    int index_ = 0;
    QString key_;
    int autoSize_ = sbrNoAutoSize;
};

class Panels {
public:
    Panel& Add(int index = 0, const QString& key = {}, const QString& text = {});
    int Count() const { return int(panels_.size()); }
    // 35600 for an index outside 1..Count, 35601 for an unknown key.
    Panel& operator()(int index) const;
    Panel& operator()(const QString& key) const;
    void Remove(int index);
    void Clear();

private:
    friend class StatusBar;
    friend class Panel;
    explicit Panels(StatusBar& bar) : bar_(bar) {}
    // Brings index_ and the layout's stretch factors in line with panels_.
    void relayout();
    StatusBar& bar_;
    // Held by pointer so that references returned by Add survive the vector growing or shifting.
    std::vector<std::unique_ptr<Panel>> panels_;
};

// A status bar along the bottom of its container, with one panel to start with.
class StatusBar : public Control {
public:
    StatusBar(Container& container, const QString& name = {}, int index = -1);
    ~StatusBar() override;

    ::Panels& Panels() { return panels_; }
    int Align() const;
    void SetAlign(int align);

private:
    friend class ::Panels;
    friend class Panel;
    StatusBar(Container& container, QWidget* widget, const QString& name, int index);
    QHBoxLayout* layout_;
    EdgeDock* dock_;
    ::Panels panels_;
};
