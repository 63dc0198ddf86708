#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The program's help file, a UTF-8 text of our own:
//
//   Title: Corvale Help
//   # a comment
//   @chapter Getting started
//   @topic main-window The main window
//   @keywords main window; toolbar; window, main
//   A paragraph, running over
//   several lines.
//
//   - an item of a list
//   See [[folder-tree|the folder tree]].
//
// A topic runs to the next @topic or @chapter line and belongs to the last
// chapter named before it. [[id]] or [[id|text]] links to another topic.
struct HelpTopic {
    QString id;
    QString title;
    QString chapter;
    QStringList keywords;
    QString body;   // the topic's lines as written

    // The body as HTML for the viewer; links become "topic:<id>" anchors.
    QString html() const;
    // The body as plain text (links by their text), for searching.
    QString plainText() const;
};

struct HelpDocument {
    QString title;
    QList<HelpTopic> topics;

    static HelpDocument parse(const QString& text);
    // nullopt when the file cannot be read or holds no topic.
    static std::optional<HelpDocument> load(const QString& path);

    int indexOf(const QString& topicId) const;   // -1 when missing
    QStringList chapters() const;                // in order of first use
    // Every keyword with the topics it leads to, sorted without regard to case.
    QList<QPair<QString, QList<int>>> index() const;
    // Topics whose title, keywords or text hold every word (without regard
    // to case), those with a word in the title first.
    QList<int> search(const QString& words) const;
};
