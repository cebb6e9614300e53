// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/app/dialogs.h"
#include "core/app/maker_info.h"
#include "core/db/data_error.h"
#include "core/exchange/file_names.h"
#include "core/exchange/people_export.h"
#include "core/main_window/field_aids.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "ui/app/app_context.h"
#include "ui/app/assistive_names.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/click_label.h"
#include "ui/app/program_end.h"
#include "ui/app/program_windows.h"
#include "ui/exchange/import_data.h"
#include "ui/interchange/exchange_actions.h"
#include "ui/main_window/button_images.h"
#include "ui/main_window/field_aids_filter.h"
#include "ui/main_window/field_binder.h"
#include "ui/main_window/id_box.h"
#include "ui/main_window/main_window_look.h"
#include "ui/main_window/window_geometry.h"
#include "ui/main_window/window_placement.h"
#include "ui/printing/report_actions.h"
#include "ui/sync/sync_runner.h"

#include <QCloseEvent>

// Built from the data outwards: the two sources, then Navigator, then PersonEditor, which takes
// the navigator, then KeywordSearch, which takes both. The members declared as unique_ptr go
// before QObject deletes its children, so the sources outlive the rule classes that hold
// references to them.
frmEdit::frmEdit(AppContext& app, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmEdit), m_app(app) {
    ui->setupUi(this);
    setWindowIcon(ButtonImages::windowIcon());
    m_data1 = new RecordSource(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    m_data2 = new ReferSource(this);
    m_data2->follow(*m_data1);
    // The view bases are private, so the conversion has to be made here, inside the class. Given
    // *this, make_unique would try the conversion itself, where the base is out of reach.
    MainWindowView& view = *this;
    m_nav = std::make_unique<Navigator>(*m_data1, *m_data2, m_app.dialogs, view);
    EditorView& editorView = *this;
    m_editor = std::make_unique<PersonEditor>(*m_data1, *m_data2, *m_nav, m_app.dialogs, editorView);
    KeywordView& keywordView = *this;
    m_search = std::make_unique<KeywordSearch>(*m_data1, *m_nav, *m_editor, keywordView);
    m_jmp = MainWindowLook::buildLetterBar(ui->client);
    MainWindowLook::applyLook(*this, *ui);
    AssistiveNames::nameMainWindow(this);
    bindFields();
    IdBox::fitToText(ui->IDtxt);
    setUpFieldAids();
    connectActions();
    connectReports();
    connectExchange();
    connectNetwork();
    connectDuplicates();
    connectRemoved();
    connectSync();
    connectSearch();
    setOuterHeight(MainGeometry::kCompactHeight);
    ui->Text3->setFocus();
}

// This belongs in the destructor's body: QWidget deletes the child fields only after members such
// as m_editor are gone, and onUpdate, which goes through m_editor, must not run then.
frmEdit::~frmEdit() {
    // The fields lose the focus as they go: that is no leaving of a field.
    m_aids->stop();
}

// The form decides what is bound: a direct child of the client area that carries the property
// boundColumn is tied to the column named there, and its widget class picks the overload of
// bind(). Widgets nested deeper are not looked at.
void frmEdit::bindFields() {
    m_binder = new FieldBinder(*m_data1, this);
    m_binder->onError = [this](const DataError& e) { m_app.dialogs.message(e.message()); };
    // push() catches only what setField() throws, so an error from beginning the person is caught
    // here. push() then asks for the record set again and lets the typed text go if there is still
    // no row for it.
    m_binder->onTypedWithoutPerson = [this] { guarded([this] { m_nav->startTypedPerson(); }); };
    for (QWidget* w : ui->client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant name = w->property("boundColumn");
        if (!name.isValid())
            continue;
        // The index is cast straight to Col, so the values of Col must count in the same order as
        // columnIndex().
        const int index = columnIndex(name.toString());
        Q_ASSERT(index >= 0);
        const Col column = static_cast<Col>(index);
        // A widget of another class that carries the property is passed over without a word: a new
        // kind of editor needs a branch here and a bind() of its own.
        if (auto* line = qobject_cast<QLineEdit*>(w))
            m_binder->bind(line, column);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            m_binder->bind(plain, column);
        else if (auto* list = qobject_cast<QComboBox*>(w))
            m_binder->bind(list, m_data2->list(), column);
    }
}

// Runs after bindFields(), whose binder the referrer list's callback uses. The position text is
// handed over as a function, so the filter reads the sentence in force when it asks.
void frmEdit::setUpFieldAids() {
    m_aids = new FieldAidsFilter(
        ui->client, ui->hlp, [this] { return state().PositionText; }, this);
    for (QWidget* w : ui->client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* line = qobject_cast<QLineEdit*>(w);
        const QVariant name = w->property("boundColumn");
        if (line && name.isValid() && line != ui->IDtxt)
            m_aids->addField(line, static_cast<Col>(columnIndex(name.toString())));
    }
    // Guarded because Update() stores to the data file and may throw a DataError, which must not
    // pass through Qt's event handling.
    m_aids->onUpdate = [this] { guarded([this] { Update(); }); };
    m_aids->setReferrerList(ui->DBCombo1, [this] { m_binder->clearReferrer(FieldAids::kNoReferrer); });
}

// Picture buttons get their guard from pictureAction(), the menu entries that reach the data file
// call guarded() themselves. Picture6 has neither, as ExitEdit() asks the user about a refused
// edit on its own.
void frmEdit::connectActions() {
    connect(ui->Picture2, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture2, [this] { GoPrev(); }); });
    connect(ui->Picture3, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture3, [this] { GoNext(); }); });
    connect(ui->Picture4, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture4, [this] { AddPerson(); }); });
    connect(ui->Picture6, &ClickLabel::clicked, this, [this] { ExitEdit(); });
    connect(ui->mnuadd, &QAction::triggered, this, [this] { guarded([this] { AddPerson(); }); });
    connect(ui->mdel, &QAction::triggered, this, [this] { guarded([this] { DelPerson(); }); });
    connect(ui->mundo, &QAction::triggered, this, [this] { guarded([this] { RedoPerson(); }); });
    using Clip = FieldAidsFilter::Clipboard;
    // The focus widget is asked for when the entry is chosen, not when it is connected, so the
    // three clipboard entries act on whichever field has the window's focus then.
    connect(ui->mcut, &QAction::triggered, this, [this] { FieldAidsFilter::clipboard(focusWidget(), Clip::Cut); });
    connect(ui->mcopy, &QAction::triggered, this, [this] { FieldAidsFilter::clipboard(focusWidget(), Clip::Copy); });
    connect(ui->mpaste, &QAction::triggered, this, [this] { FieldAidsFilter::clipboard(focusWidget(), Clip::Paste); });
    connect(ui->mabout, &QAction::triggered, this, [this] { AboutMessage(); });
    // The pattern is worked out first, as the argument: the typed text is stored and the keyword
    // searched before the export asks for a file name. An error there ends the action with no file
    // written.
    connect(ui->mexport, &QAction::triggered, this, [this] { guarded([this] { PrintToFile(groupPattern()); }); });
    connect(ui->mimport, &QAction::triggered, this, [this] { guarded([this] { ImportData(); }); });
    connect(ui->mconfig, &QAction::triggered, this, [this] {
        if (m_app.windows)
            m_app.windows->showConfiguration();
    });
    connect(m_data1, &RecordSource::editDropped, this,
            [this](qint64, const QString& reason) { m_app.dialogs.message(reason); });
}

// Qt does not support exceptions leaving a slot, so slots that touch the data file run their work
// through here. Only DataError is caught; the rest of the action after the throw is skipped.
void frmEdit::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
    }
}

// repaint() draws the white at once; update() would wait for the event loop, by which time the
// action is over. As guarded() returns after a DataError too, the grey comes back in that case as
// well.
void frmEdit::pictureAction(ClickLabel* picture, const std::function<void()>& action) {
    picture->setBackColor(MainWindowLook::kWhite);
    picture->repaint();
    guarded(action);
    picture->setBackColor(MainWindowLook::kLightGrey);
}

int frmEdit::outerHeight() const {
    return WindowPlacement::outerHeight(*ui->client);
}

void frmEdit::setOuterHeight(int heightTwips) {
    WindowPlacement::setOuterHeight(*this, *ui->client, heightTwips);
}

int frmEdit::leftTwips() const {
    return WindowPlacement::leftTwips(*this);
}

int frmEdit::topTwips() const {
    return WindowPlacement::topTwips(*this);
}

bool frmEdit::load(std::optional<DataError>* failure) {
    WindowPlacement::place(*this, *ui->client, m_app.settings);
    try {
        m_nav->open(m_app.dataFile());
    } catch (const DataError& e) {
        if (failure)
            failure->emplace(e);
        else
            m_app.dialogs.message(e.message());
        return false;
    }
    // Reset only once the file is open. While Relocating is not 0, closeEvent() lets the window go
    // without ExitEdit(), so after a failed load it can still be closed that way.
    m_app.settings.Relocating = 0;
    return true;
}

void frmEdit::CalcRec() {
    m_nav->CalcRec();
}

void frmEdit::HlpRedo() {
    m_nav->HlpRedo();
}

void frmEdit::NextPrevCheck() {
    m_nav->NextPrevCheck();
}

// A step and an add may take a while: they run under the busy pointer, which is the window's, not the rules'.
void frmEdit::GoNext() {
    BusyPointer busy;
    m_nav->GoNext();
}

void frmEdit::GoPrev() {
    BusyPointer busy;
    m_nav->GoPrev();
}

bool frmEdit::Rec_Check() {
    return m_nav->Rec_Check();
}

void frmEdit::AddPerson() {
    BusyPointer busy;
    m_nav->AddPerson();
}

void frmEdit::Discardo() {
    m_nav->Discardo();
}

// The people the keyword box names: the keyword search runs for the box's text first (nothing happens when it is
// the last keyword), then the group's pattern is the one to act on.
QString frmEdit::groupPattern() {
    // Stored first: the search stops at once when the keyword is the last one, and would store nothing.
    storeTyped();
    reZINDO(ui->ZindoBox->text());
    return state().SearchPattern;
}

// The unnamed new person is dropped first, so that UpdateRecord() is not asked to store it. A
// DataError is left to the caller, whose guarded() then ends the whole action before it reads a
// file lacking the typed text.
void frmEdit::storeTyped() {
    Discardo();
    m_data1->UpdateRecord();
}

void frmEdit::reZINDOall() {
    BusyPointer busy;
    m_nav->reZINDOall();
}

void frmEdit::Update() {
    m_editor->Update();
}

void frmEdit::DelPerson() {
    BusyPointer busy;
    m_editor->DelPerson();
}

void frmEdit::RedoPerson() {
    BusyPointer busy;
    m_editor->RedoPerson();
}

// Catches its own errors, since the caller needs the answer. Unlike ExitEdit(), it gives the user
// no choice to go on without the edit.
bool frmEdit::storeBeforeUnload() {
    BusyPointer busy;
    try {
        Discardo();
        m_data1->UpdateRecord();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message() + CR + QStringLiteral("The data folder was not changed."));
        return false;
    }
    return true;
}

// The flag stops a nested call: a message box shown during the work may make this window active
// again when it closes. guarded() takes the DataError, so the flag is cleared after one too.
void frmEdit::Activate() {
    if (m_activating || m_exiting)
        return;
    m_activating = true;
    guarded([this] {
        m_nav->Activate();
        // A person chosen in the search window.
        AppSettings& s = m_app.settings;
        // -1 means nobody is waiting. With 12 pending, id becomes 12 and the setting -1 before the
        // hand-over, so the next activation does not bring the same person up again, even if this
        // one fails.
        if (s.PendingPersonID > -1) {
            const qint64 id = std::exchange(s.PendingPersonID, -1);
            BusyPointer busy;
            m_search->handOver(id, s.PendingKeyword);
        }
    });
    m_activating = false;
}

QString frmEdit::keywordText() const {
    return ui->ZindoBox->text();
}

void frmEdit::showAllPeople() {
    ui->ZindoBox->setText(QStringLiteral("<all>"));
}

bool frmEdit::nothingTyped() const {
    return m_binder->shown().isEmpty();
}

void frmEdit::showPosition(const QString& sentence, const QString& shortForm) {
    ui->RecLook->setText(shortForm);
    ui->hlp->setText(sentence);
}

void frmEdit::showArrows(bool previous, bool next) {
    // An arrow that hides while it has the focus hands it to the other arrow (or the first field), so that
    // paging on with Space never lands on the exit button and ends the program.
    QWidget* other = nullptr;
    // At the last of several people previous is true and next false: focus on Picture3 moves to
    // Picture2. With both false it goes to Text3.
    if (!next && ui->Picture3->hasFocus())
        other = previous ? static_cast<QWidget*>(ui->Picture2) : ui->Text3;
    else if (!previous && ui->Picture2->hasFocus())
        other = next ? static_cast<QWidget*>(ui->Picture3) : ui->Text3;
    // Qt moves the focus on when its widget is hidden, so who held it had to be asked above. The
    // new holder gets it only after both arrows are set, when it is visible.
    ui->Picture2->setVisible(previous);
    ui->Picture3->setVisible(next);
    if (other)
        other->setFocus(Qt::OtherFocusReason);
}

void frmEdit::refillFields() {
    m_binder->refill();
}

PersonRecord frmEdit::typedPerson() const {
    return m_binder->shown();
}

// Looks at the field, not the stored row, and does not trim: a text of spaces counts as a name.
bool frmEdit::lastNameEmpty() const {
    return ui->Text2->text().isEmpty();
}

void frmEdit::showPasteBack(const QString& caption, bool available) {
    ui->mundo->setText(caption);
    ui->mundo->setEnabled(available);
}

void frmEdit::AboutMessage() {
    const QString text = QStringLiteral("Brisol Zindo") + CR + CR + QString::fromUtf8(maker::street) + CR +
                         QString::fromUtf8(maker::city) + CR + CR + QString::fromUtf8(maker::phone) + CR + CR +
                         QString::fromUtf8(maker::email) + CR + CR + QString::fromUtf8(maker::web);
    m_app.dialogs.message(text, QStringLiteral("Zindo"));
}

// writeFile() reads the data file, not the fields, so the caller stores what is typed first. An
// empty name means no file was chosen, and the busy pointer starts only after that question.
void frmEdit::PrintToFile(const QString& pattern) {
    const QString name = FileNames::askExportName(m_app.dialogs, m_app.ownFiles());
    if (name.isEmpty())
        return;
    BusyPointer busy;
    const PeopleExport::Written written = PeopleExport::writeFile(m_app.dataFile(), pattern, name);
    if (!written.notReadBack.isEmpty())
        m_app.dialogs.message(PeopleExport::notReadBackMessage(name, written));
}

void frmEdit::ImportData() {
    // What is typed is stored first (a new person with nothing in it dropped), so the import's people join a file
    // that holds it.
    storeTyped();
    // The import writes on Data1's connection, which the referred-by list does not see as another's: it is read
    // again in full.
    ::ImportData(m_app.dialogs, m_app.ownFiles(), *this, *m_data1->connection(), [this] {
        m_data2->Refresh();
        reZINDOall();
    });
}

// If the user declines to leave, the return comes before m_exiting is set, and the window stays
// open as it was. The inner block takes the busy pointer away before the program is ended.
void frmEdit::ExitEdit() {
    {
        BusyPointer busy;
        Discardo();
        try {
            m_data1->UpdateRecord();
        } catch (const DataError& e) {
            // Leaving never loses typed text without the user's word. The error already says what could not be
            // stored and why.
            if (!YesNo(m_app.dialogs, e.message() + CR + QStringLiteral("Leave Zindo without them?"),
                       QStringLiteral("Zindo")))
                return;
        }
        savePlacement();
        // Set before close(), whose closeEvent() would otherwise refuse and call ExitEdit() again,
        // round and round.
        m_exiting = true;
        close();
    }
    ProgramEnd::end(0);
}

void frmEdit::savePlacement() {
    AppSettings& s = m_app.settings;
    s.MainTop = topTwips();
    s.MainLeft = leftTwips();
    s.MainHeight = outerHeight();
    m_app.files.SaveWindowPlace(s);
}

// Only reports a refused edit and asks nothing; the placement is saved either way. m_exiting stays
// false, so the window goes on working.
void frmEdit::commitBeforeSessionEnd() {
    BusyPointer busy;
    try {
        m_data1->UpdateRecord();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
    }
    savePlacement();
}

// A close from outside is refused and turned into ExitEdit(), which calls close() itself once the
// edit is settled; that second event finds m_exiting set and is accepted.
void frmEdit::closeEvent(QCloseEvent* e) {
    if (!m_exiting && m_app.settings.Relocating == 0) {
        e->ignore();
        ExitEdit();
        return;
    }
    e->accept();
}

void frmEdit::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Qt sends ActivationChange on losing the activation too; only gaining it counts here.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}
