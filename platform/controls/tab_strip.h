#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/forms/control.h"

class QTabBar;
class TabStrip;
class TabStripWidget;

class Tab {
public:
    int Index() const { return index_; }
    const QString& Key() const { return key_; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);
    bool Selected() const;
    void SetSelected(bool selected);
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

private:
    friend class Tabs;
    friend class TabStrip;
    TabStrip* strip_ = nullptr;
    int index_ = 0;
    QString key_;
    QString tag_;
};

class Tabs {
public:
    Tab& Add(int index = 0, const QString& key = {}, const QString& caption = {});
    int Count() const { return int(tabs_.size()); }
    // 35600 for an index outside 1..Count, 35601 for an unknown key.
    Tab& operator()(int index) const;
    Tab& operator()(const QString& key) const;
    void Remove(int index);
    void Clear();

private:
    friend class TabStrip;
    explicit Tabs(TabStrip& strip) : strip_(strip) {}
    void renumber();
    TabStrip& strip_;
    std::vector<std::unique_ptr<Tab>> tabs_;
};

// Tabs over a framed area, without pages of their own: the program lays its
// frames over the client area and brings the one of the chosen tab to the
// front on Click. Click is raised whenever the selected tab changes, by the
// user or in code.
class TabStrip : public Control {
public:
    TabStrip(Container& container, const QString& name = {}, int index = -1);
    ~TabStrip() override;

    ::Tabs& Tabs() { return tabs_; }
    Tab* SelectedItem() const;
    void SetSelectedItem(Tab* tab);
    // The area under the tabs, in the container's units.
    float ClientLeft() const;
    float ClientTop() const;
    float ClientWidth() const;
    float ClientHeight() const;

private:
    friend class ::Tabs;
    friend class Tab;
    TabStrip(Container& container, TabStripWidget* widget, const QString& name, int index);
    QRect clientRect() const;
    void stepTab(int step);
    TabStripWidget* widget_;
    QTabBar* bar_;
    ::Tabs tabs_;
    int quiet_ = 0;
};
