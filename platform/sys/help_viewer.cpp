/*
 * Shows a help document in a window with three ways to a topic: a chapter tree, a keyword list and
 * a word search. Each row carries its topic's position in document_.topics, and choosing a row,
 * like clicking a link in the page, ends in showTopic, which ignores numbers out of range.
 * ShowHelpContents is the way in: it loads the file, reuses the open viewer or makes a new one,
 * places it on the screen and brings it to the front. One shared pointer remembers the viewer
 * between calls.
 */
#include "platform/sys/help_viewer.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTopicRole = Qt::UserRole;

// The viewer deletes itself after closing. QPointer then turns null by itself, where a plain
// pointer would be left dangling.
QPointer<HelpViewer>& openViewer()
{
    static QPointer<HelpViewer> v;
    return v;
}

// Centred over the owner, then moved (and shrunk when it must be) so that
// the whole window, frame included, is inside the owner's work area.
void PlaceInsideWorkArea(QWidget* window, const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QSize margins = frame.size() - window->size();
    if (margins.isNull() && !window->isVisible()) {
        // not framed yet: keep room for a title bar and the borders
        const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        margins = QSize(2 * border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
    }
    // The frame's share is taken off first. In a work area of 800 by 600 with margins of 10 by 40,
    // a window of 760 by 520 keeps its size and takes up 770 by 560; its left edge may then lie
    // from 0 to 30 and its top from 0 to 40.
    const QSize size = window->size().boundedTo(work.size() - margins);
    QRect placed(QPoint(0, 0), size + margins);
    placed.moveCenter(owner ? owner->frameGeometry().center() : work.center());
    // QRect's right() is left + width - 1, hence the + 1. std::clamp needs a lower limit no
    // greater than the upper one, which bounding the size above provides. The bottom edge works
    // the same way.
    placed.moveLeft(std::clamp(placed.left(), work.left(), work.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), work.top(), work.bottom() + 1 - placed.height()));
    window->resize(size);
    window->move(placed.topLeft());
}

} // namespace

HelpViewer::HelpViewer(HelpDocument document, QString path, QWidget* owner)
    : QWidget(owner, Qt::Window), document_(std::move(document)), path_(std::move(path))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(document_.title);
    resize(760, 520);

    // Widgets made here without a parent get one when they are added to the tabs, the splitter or
    // a layout, and are then deleted along with the window.
    tabs_ = new QTabWidget;
    contents_ = new QTreeWidget;
    contents_->setHeaderHidden(true);
    tabs_->addTab(contents_, QStringLiteral("Contents"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexBox_ = new QLineEdit;
    indexBox_->setPlaceholderText(QStringLiteral("Type the first letters of a word"));
    indexList_ = new QListWidget;
    indexLayout->addWidget(indexBox_);
    indexLayout->addWidget(indexList_);
    tabs_->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchRow = new QHBoxLayout;
    searchBox_ = new QLineEdit;
    searchBox_->setPlaceholderText(QStringLiteral("Words to find"));
    auto* searchButton = new QPushButton(QStringLiteral("&Search"));
    searchRow->addWidget(searchBox_);
    searchRow->addWidget(searchButton);
    searchResults_ = new QListWidget;
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(searchResults_);
    tabs_->addTab(searchPage, QStringLiteral("Search"));

    page_ = new QTextBrowser;
    // The browser would otherwise try to load a "topic:" address as a document. anchorClicked is
    // still sent, and the handler below follows the link.
    page_->setOpenLinks(false);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(page_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // Filled before the signals are connected, so that building the lists opens no topic. The
    // empty filter lets every keyword through.
    fillContents();
    fillIndex(QString());

    // Clearing a list can report that no item is current; -1 then makes showTopic keep the page as
    // it is.
    auto topicOf = [](QListWidgetItem* item) { return item ? item->data(kTopicRole).toInt() : -1; };
    connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Chapter rows carry no number. Without the isValid test, toInt would give 0 and a click
        // on a chapter would open the first topic.
        if (item && item->data(0, kTopicRole).isValid())
            showTopic(item->data(0, kTopicRole).toInt());
    });
    connect(indexBox_, &QLineEdit::textChanged, this, &HelpViewer::fillIndex);
    connect(indexList_, &QListWidget::currentItemChanged, this,
            [this, topicOf](QListWidgetItem* item) { showTopic(topicOf(item)); });
    connect(searchBox_, &QLineEdit::returnPressed, this, &HelpViewer::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &HelpViewer::runSearch);
    connect(searchResults_, &QListWidget::currentItemChanged, this,
            [this, topicOf](QListWidgetItem* item) { showTopic(topicOf(item)); });
    connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("topic"))
            showTopic(document_.indexOf(url.path()));
    });

    if (!document_.topics.isEmpty())
        showTopic(0);
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing hides the window too, so the focus goes back in one place, whether Esc or the title bar
// closed it.
void HelpViewer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    focusBefore_.giveBack(this);
}

void HelpViewer::fillContents()
{
    contents_->clear();
    // Goes chapter by chapter and picks out the topics of each, so topics of one chapter stand
    // together even when the file has them apart. Topics before the first chapter have an empty
    // chapter name and sit at the top level.
    for (const QString& chapter : document_.chapters()) {
        QTreeWidgetItem* parent = nullptr;
        if (!chapter.isEmpty()) {
            parent = new QTreeWidgetItem(contents_, {chapter});
            parent->setExpanded(true);
        }
        for (int i = 0; i < document_.topics.size(); ++i) {
            if (document_.topics[i].chapter != chapter)
                continue;
            auto* item = parent ? new QTreeWidgetItem(parent, {document_.topics[i].title})
                                : new QTreeWidgetItem(contents_, {document_.topics[i].title});
            item->setData(0, kTopicRole, i);
        }
    }
    contents_->expandAll();
}

void HelpViewer::fillIndex(const QString& filter)
{
    indexList_->clear();
    for (const auto& [keyword, topics] : document_.index()) {
        if (!keyword.startsWith(filter.trimmed(), Qt::CaseInsensitive))
            continue;
        for (int topic : topics) {
            // A keyword that leads to several topics gets one row for each, told apart by the
            // topic's title, as in "toolbar (The main window)".
            const QString text = topics.size() == 1
                ? keyword
                : QStringLiteral("%1 (%2)").arg(keyword, document_.topics[topic].title);
            auto* item = new QListWidgetItem(text, indexList_);
            item->setData(kTopicRole, topic);
        }
    }
}

void HelpViewer::runSearch()
{
    searchResults_->clear();
    for (int topic : document_.search(searchBox_->text())) {
        auto* item = new QListWidgetItem(document_.topics[topic].title, searchResults_);
        item->setData(kTopicRole, topic);
    }
    if (searchResults_->count() == 0) {
        auto* none = new QListWidgetItem(QStringLiteral("No topics found."), searchResults_);
        // Needed because a row without data would read as 0 and open the first topic; -1 opens
        // none.
        none->setData(kTopicRole, -1);
    }
}

void HelpViewer::showTopic(int topic)
{
    if (topic < 0 || topic >= document_.topics.size())
        return;
    current_ = topic;
    page_->setHtml(document_.topics[topic].html());
}

Variant ShowHelpContents(const QString& helpFile, QWidget* owner)
{
    // Loaded before the open viewer is touched, so a file that cannot be read leaves that window
    // alone. When the viewer already shows this path, it keeps its own document and this one is
    // dropped.
    std::optional<HelpDocument> doc = HelpDocument::load(helpFile);
    if (!doc)
        return Variant();
    HelpViewer* viewer = openViewer();
    if (viewer && viewer->path() != helpFile) {
        viewer->close();
        // close() only schedules the deletion, so the pointer is dropped by hand to have a new
        // viewer made right away.
        viewer = nullptr;
    }
    if (!viewer) {
        if (!owner)
            owner = QApplication::activeWindow();
        // The owner may be any widget inside a window; its top-level window becomes the parent,
        // and the viewer is deleted with it.
        viewer = new HelpViewer(std::move(*doc), helpFile, owner ? owner->window() : nullptr);
        openViewer() = viewer;
        viewer->focusBefore_.note(viewer);
        // Placed twice: before showing, with an estimated frame, so that it does not appear
        // elsewhere and jump; then again with the real frame.
        PlaceInsideWorkArea(viewer, viewer->parentWidget());
        viewer->show();
        // now that its frame is known
        PlaceInsideWorkArea(viewer, viewer->parentWidget());
    }
    viewer->tabs()->setCurrentIndex(0);
    // Comes before the window is raised and activated, since activating it moves the focus. A
    // reused viewer notes it anew on each call.
    viewer->focusBefore_.note(viewer);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return Variant();
}

HelpViewer* OpenHelpViewer()
{
    return openViewer();
}
