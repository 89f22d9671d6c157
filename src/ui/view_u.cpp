#include "view_u.h"

#include "EditorOverlay.h"
#include "PerguntaLinha.h"

#include "SisException.h"
#include "pipeline/ExplicaFalha.h"
#include "submission/Utf8LineReader.h"
#include "support/Txt.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Sci = QsciScintillaBase;

constexpr char kPlainAccessible[] = "cartelixPlainAccessible";
// Past this size Scintilla's positions and the memory of a whole-file view run out.
constexpr qint64 kMaxBytes = qint64(1) << 30;

// QScintilla's own accessible counts characters from the start of the text at every caret
// move, which makes a jump in a large file slow. The viewer's editor gets a plain one.
QAccessibleInterface *plainEditorFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() && className == QLatin1String("QsciScintilla") &&
        object->property(kPlainAccessible).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::EditableText);
    return nullptr;
}

void installPlainAccessible(QWidget *editor)
{
    static const bool installed = [] {
        QAccessible::installFactory(plainEditorFactory);
        return true;
    }();
    Q_UNUSED(installed);
    editor->setProperty(kPlainAccessible, true);
}

// Bytes of the first n characters of UTF-8 text (the whole text when it holds fewer).
std::size_t utf8Prefix(std::string_view text, std::int64_t n)
{
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && n-- == 0)
            break;
    }
    return at;
}

// Hands the reader's lines to the editor in large appends, joined with CR LF; a line longer than
// TView::kShownColumns is cut there and remembered with its whole length. The text goes in with its
// length: a NUL is valid UTF-8 and must not end it.
class EditorSink final : public Utf8LineReader::Sink
{
public:
    explicit EditorSink(QsciScintilla &editor) : m_editor(editor) { m_batch.reserve(kBatchBytes + 1024); }

    bool keepsUtf8() const override { return true; }

    void line(std::string_view text, std::int64_t columns) override
    {
        if (m_lines != 0)
            m_batch.append("\r\n");
        if (columns > TView::kShownColumns) {
            text = text.substr(0, utf8Prefix(text, TView::kShownColumns));
            m_cut.push_back({m_lines, columns});
            m_ascii = m_ascii && std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
        } else {
            m_ascii = m_ascii && std::int64_t(text.size()) == columns;
        }
        ++m_lines;
        m_batch.append(text);
        if (m_batch.size() >= kBatchBytes)
            flush();
    }

    void flush()
    {
        if (m_batch.empty())
            return;
        // uintptr_t: a 64-bit size on every platform (Windows's long has 32 bits).
        m_editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<std::uintptr_t>(m_batch.size()),
                               static_cast<const char *>(m_batch.data()));
        m_batch.clear();
    }

    bool ascii() const { return m_ascii; }
    std::vector<TView::CutLine> takeCut() { return std::move(m_cut); }

private:
    static constexpr std::size_t kBatchBytes = std::size_t(1) << 20;

    QsciScintilla &m_editor;
    std::string m_batch;
    std::int64_t m_lines = 0;
    std::vector<TView::CutLine> m_cut;
    bool m_ascii = true;
};

// "Courier New" where it exists, else its metric twin; a monospaced face keeps the guide after
// column 375.
QFont editorFont()
{
    QFont font(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const QString &family : {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")}) {
        if (QFontDatabase::hasFamily(family)) {
            font = QFont(family);
            break;
        }
    }
    font.setPointSizeF(8.25); // 11 px at 96 dpi; QScintilla takes sizes in points
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TView::TView(QWidget *parent)
    : TForm(parent), arq(new QsciScintilla(this)), pl_Memo(new QLabel(this)), lb_Campo(new QLabel(this))
{
    setObjectName(QStringLiteral("View"));
    setWindowTitle(QStringLiteral("Visualizador de remessas em texto"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(tahoma(11, false));
    resize(1067, 592);

    pl_Memo->setObjectName(QStringLiteral("pl_Memo"));
    pl_Memo->setFixedHeight(20);
    pl_Memo->setFont(tahoma(13, true));
    pl_Memo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pl_Memo->setTextFormat(Qt::PlainText);
    pl_Memo->setAutoFillBackground(true);
    QPalette panel = pl_Memo->palette();
    panel.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD9));
    panel.setColor(QPalette::WindowText, Qt::black);
    pl_Memo->setPalette(panel);

    lb_Campo->setObjectName(QStringLiteral("lb_Campo"));
    lb_Campo->setFixedHeight(20);
    lb_Campo->setFont(tahoma(13, true));
    lb_Campo->setTextFormat(Qt::PlainText);
    lb_Campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lb_Campo->setContentsMargins(0, 0, 8, 0);
    lb_Campo->setAutoFillBackground(true);
    lb_Campo->setPalette(panel);

    arq->setObjectName(QStringLiteral("arq"));
    arq->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto *status = new QHBoxLayout;
    status->setSpacing(0);
    status->addWidget(pl_Memo, 1);
    status->addWidget(lb_Campo);
    layout->addLayout(status);
    layout->addWidget(arq, 1);

    setUpEditor();
    FormCreate();
    connect(arq, &QsciScintillaBase::SCN_UPDATEUI, this, &TView::onUpdateUi);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TView::onFocusWindowChanged);
}

TView::~TView() = default;

void TView::open(const QString &pFilename)
{
    const std::unique_ptr<TView> view(new TView(mainForm()));
    {
        // A large file takes a second or two.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        view->loadFile(Txt.AllTrim(pFilename));
    }
    view->exec();
}

void TView::FormCreate()
{
    arq->setEdgeColumn(kGuideColumn);
    bindColumnSelectionKeys(); // column selection for keys; eventFilter does it for the mouse
}

void TView::setUpEditor()
{
    // A document without style bytes: the text is never coloured, and it halves the memory.
    void *document = reinterpret_cast<void *>(
        arq->SendScintilla(Sci::SCI_CREATEDOCUMENT, 0UL, long(Sci::SC_DOCUMENTOPTION_STYLES_NONE)));
    arq->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
    arq->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document); // the editor keeps its own reference
    installPlainAccessible(arq);

    arq->setUtf8(true);
    arq->setEolMode(QsciScintilla::EolWindows);
    const QFont font = editorFont();
    arq->setFont(font);
    arq->setMarginsFont(font);
    arq->SendScintilla(Sci::SCI_SETFONTQUALITY, Sci::SC_EFF_QUALITY_NON_ANTIALIASED);
    arq->setExtraAscent(1); // two pixels between lines
    arq->setExtraDescent(1);
    arq->setCaretLineVisible(true);
    arq->setCaretLineBackgroundColor(QColor(0xEF, 0xED, 0xDE));
    arq->SendScintilla(Sci::SCI_SETCARETLINEVISIBLEALWAYS, 1);
    arq->setEdgeMode(QsciScintilla::EdgeLine);
    arq->setEdgeColor(Qt::red);
    arq->setWhitespaceVisibility(QsciScintilla::WsVisible);
    arq->setEolVisibility(true);
    arq->setMarginType(0, QsciScintilla::NumberMargin);
    arq->setMarginLineNumbers(0, true);
    for (int margin = 0; margin < 3; ++margin) {
        arq->setMarginSensitivity(margin, true); // a click there selects nothing
        if (margin > 0)
            arq->setMarginWidth(margin, 0);
    }
    arq->SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, Sci::SCVS_RECTANGULARSELECTION | Sci::SCVS_USERACCESSIBLE);
    arq->SendScintilla(Sci::SCI_SETBUFFEREDDRAW, 1); // else the number margin is painted over when scrolling sideways
    arq->SendScintilla(Sci::SCI_SETSCROLLWIDTH,
                       arq->SendScintilla(Sci::SCI_TEXTWIDTH, std::uintptr_t(Sci::STYLE_DEFAULT), "W") *
                           (kGuideColumn + 10));
    arq->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    arq->setReadOnly(true);
    arq->setAcceptDrops(false);
    arq->viewport()->setAcceptDrops(false);
    arq->viewport()->installEventFilter(this);
    arq->installEventFilter(this);
    // The editor's own menu speaks English and lists editing commands; a viewer copies only.
    arq->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(arq, &QWidget::customContextMenuRequested, this, &TView::showContextMenu);
    // While the bar is dragged, a hint tells which line comes to the top.
    connect(arq->verticalScrollBar(), &QAbstractSlider::sliderMoved, this, [this](int first) {
        QToolTip::showText(QCursor::pos(), QStringLiteral("Linha %1").arg(first + 1), arq->verticalScrollBar());
    });
    fitLineNumbers();
    m_overlay = new EditorOverlay(arq);
}

// Shift with a movement key extends a column selection, as a mouse drag does.
void TView::bindColumnSelectionKeys()
{
    const struct
    {
        int key;
        int command;
    } bindings[] = {
        {Sci::SCK_DOWN, Sci::SCI_LINEDOWNRECTEXTEND}, {Sci::SCK_UP, Sci::SCI_LINEUPRECTEXTEND},
        {Sci::SCK_LEFT, Sci::SCI_CHARLEFTRECTEXTEND}, {Sci::SCK_RIGHT, Sci::SCI_CHARRIGHTRECTEXTEND},
        {Sci::SCK_HOME, Sci::SCI_VCHOMERECTEXTEND},   {Sci::SCK_END, Sci::SCI_LINEENDRECTEXTEND},
        {Sci::SCK_PRIOR, Sci::SCI_PAGEUPRECTEXTEND},  {Sci::SCK_NEXT, Sci::SCI_PAGEDOWNRECTEXTEND},
    };
    for (const auto &b : bindings)
        arq->SendScintilla(Sci::SCI_ASSIGNCMDKEY, static_cast<unsigned long>(b.key | (Sci::SCMOD_SHIFT << 16)),
                           long(b.command));
}

void TView::fitLineNumbers()
{
    const long lines = arq->SendScintilla(Sci::SCI_GETLINECOUNT);
    const int digits = int(QString::number(lines).size());
    arq->setMarginWidth(0, QString(qMax(digits, 2) + 1, u'9'));
}

void TView::loadFile(const QString &path)
{
    const QFileInfo info(path);
    const QString recusado = tituloDaSituacao(Falha::Codigo::NaoRegular);
    if (path.isEmpty() || !info.exists() || info.isDir())
        throw ESisErro(QStringLiteral("Arquivo não encontrado: %1").arg(path), {},
                       tituloDaSituacao(Falha::Codigo::Ausente));
    // A device or a pipe would be read without end.
    if (!info.isFile())
        throw ESisErro(QStringLiteral("%1 não é um arquivo comum.").arg(path), {}, recusado);
    if (info.size() > kMaxBytes)
        throw ESisErro(QStringLiteral("O arquivo %1 é grande demais para o visualizador.").arg(path), {}, recusado);

    // Nothing listens while loading: change events would cost a count from the start per append.
    const long eventMask = arq->SendScintilla(Sci::SCI_GETMODEVENTMASK);
    arq->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0);
    arq->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
    arq->setReadOnly(false);
    arq->SendScintilla(Sci::SCI_CLEARALL); // a second load replaces the first
    // Room for the text at once (LF-only files grow by one byte a line), so it is never copied.
    arq->SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(info.size() + info.size() / 64 + 4096));
    EditorSink sink(*arq);
    // Bytes enough for the characters shown, whatever their width in UTF-8: a line of megabytes
    // is counted, not kept.
    const Utf8LineReader::Result result = Utf8LineReader::readFile(path, sink, 4 * kShownColumns + 4);
    if (result.outcome)
        sink.flush();
    arq->setReadOnly(true);
    arq->SendScintilla(Sci::SCI_SETMODEVENTMASK, eventMask);

    if (!result.outcome && result.outcome.falha().codigo == Falha::Codigo::Conteudo)
        throw ESisErro(
            QStringLiteral("O arquivo %1 não está no formato UTF-8 (deslocamento %2)").arg(path).arg(result.errorStart), {},
            recusado);
    exigeFeito(result.outcome);
    m_ascii = sink.ascii();
    m_cut = sink.takeCut();
    arq->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    arq->SendScintilla(Sci::SCI_SETSAVEPOINT);
    arq->SendScintilla(Sci::SCI_DOCUMENTSTART);
    fitLineNumbers();
}

void TView::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    TForm::showEvent(event);
    FormShow();
}

void TView::FormShow()
{
    m_changes |= scAll;
    arqStatusChange(m_changes);
    arq->setFocus();
}

// The first activation maximises; later ones toggle, but only when another window of this
// program had the focus before, not on every return from another program, nor from the viewer's
// own dialogs and menus (Ctrl+G, the context menu).
void TView::onFocusWindowChanged(QWindow *now)
{
    if (now && now == windowHandle()) {
        if (!m_activated || m_previousFocus)
            FormActivate();
        m_activated = true;
        m_previousFocus = nullptr;
    } else if (!isOwnWindow(now)) {
        m_previousFocus = now;
    }
}

bool TView::isOwnWindow(const QWindow *window) const
{
    if (!window)
        return false;
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return true;
    for (const QWindow *w = window; w; w = w->transientParent()) {
        if (w == windowHandle())
            return true;
    }
    return false;
}

void TView::FormActivate()
{
    img_RestaurarClick();
}

void TView::img_RestaurarClick()
{
    RestaurarOnClick();
}

// Scintilla reports caret moves in virtual space only here, not as cursorPositionChanged.
void TView::onUpdateUi(int updated)
{
    if (!(updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)))
        return;
    const Caret now = caret();
    TStatusChanges changes = scSelection;
    if (now.line != m_lastCaret.line)
        changes |= scCaretY;
    if (now.column != m_lastCaret.column)
        changes |= scCaretX;
    arqStatusChange(changes);
}

void TView::arqStatusChange(TView::TStatusChanges changes)
{
    // The selection's own changes count too: Ctrl+A with the caret already at the end moves nothing.
    if (!(changes & (scAll | scCaretX | scCaretY | scSelection)))
        return;
    m_lastCaret = caret();
    pl_Memo->setText(statusText());
    lb_Campo->setText(fieldText());
    m_changes = {};
}

QString TView::statusText() const
{
    const Caret at = caret();
    const long line = at.line;
    // A line cut for display counts its whole length, and says so.
    const auto cut = std::lower_bound(m_cut.begin(), m_cut.end(), std::int64_t(line),
                                      [](const CutLine &c, std::int64_t l) { return c.line < l; });
    const bool cortada = cut != m_cut.end() && cut->line == line;
    const long long columns = cortada ? static_cast<long long>(cut->columns)
                                      : characters(arq->SendScintilla(Sci::SCI_POSITIONFROMLINE, line),
                                                   arq->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
    const QString text = QString::asprintf("%7ld:%7ld   |  Selecionado: %ld  |  Colunas: %lld", line + 1, at.column + 1,
                                           selectionSize(), columns);
    return cortada ? text + QStringLiteral(" (linha longa: só as primeiras %1 exibidas)").arg(kShownColumns) : text;
}

QString TView::fieldText() const
{
    const std::optional<Coluna> campo = campoNaColuna(std::size_t(caret().column) + 1);
    return campo ? QStringLiteral("Campo: ") + nomeEColunasDoCampo(*campo) : QStringLiteral("Campo: (fora do layout)");
}

void TView::vaiParaLinha(long linha)
{
    const long total = arq->SendScintilla(Sci::SCI_GETLINECOUNT);
    const long alvo = qBound(0L, linha - 1, total - 1);
    arq->SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(alvo));
    const long visiveis = arq->SendScintilla(Sci::SCI_LINESONSCREEN);
    arq->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(qMax(0L, alvo - visiveis / 2)));
}

TView::Caret TView::caret() const
{
    long position;
    long virtualSpace;
    if (arq->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)) {
        position = arq->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARET);
        virtualSpace = arq->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    } else {
        position = arq->SendScintilla(Sci::SCI_GETCURRENTPOS);
        virtualSpace =
            arq->SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, arq->SendScintilla(Sci::SCI_GETMAINSELECTION));
    }
    Caret at;
    at.line = arq->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    at.column = characters(arq->SendScintilla(Sci::SCI_POSITIONFROMLINE, at.line), position) + virtualSpace;
    return at;
}

// Positions are UTF-8 bytes; the status counts characters.
long TView::characters(long from, long to) const
{
    if (m_ascii || to <= from)
        return qMax(0L, to - from);
    return arq->SendScintilla(Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(from), to);
}

// The distance from the selection's start to its end in the text read as one stream, every line
// end two characters (the lines are joined with CR LF), whatever the selection mode.
long TView::selectionSize() const
{
    long anchor;
    long caretPos;
    if (arq->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)) {
        anchor = arq->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHOR);
        caretPos = arq->SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARET);
    } else {
        anchor = arq->SendScintilla(Sci::SCI_GETANCHOR);
        caretPos = arq->SendScintilla(Sci::SCI_GETCURRENTPOS);
    }
    return characters(qMin(anchor, caretPos), qMax(anchor, caretPos));
}

void TView::showContextMenu(const QPoint &at)
{
    QMenu menu(arq);
    QAction *copiar = menu.addAction(QStringLiteral("Copiar"), arq, &QsciScintilla::copy);
    copiar->setShortcut(QKeySequence::Copy);
    copiar->setEnabled(!arq->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY));
    menu.addAction(QStringLiteral("Selecionar tudo"), arq, [this] { arq->selectAll(); })
        ->setShortcut(QKeySequence::SelectAll);
    menu.exec(arq->mapToGlobal(at));
}

// Keys that would edit are dropped before Scintilla: read-only keeps the text, but the editor
// would still clear the selection the user made.
bool TView::isEditingKey(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo))
        return true;
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default:
        break;
    }
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool TView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == arq && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->key() == Qt::Key_G && tecla->modifiers() == Qt::ControlModifier) {
            const long total = arq->SendScintilla(Sci::SCI_GETLINECOUNT);
            if (const std::optional<int> linha = PerguntaLinha::pede(this, int(caret().line + 1), int(total)))
                vaiParaLinha(*linha);
            return true;
        }
        return isEditingKey(tecla);
    }
    if (watched == arq->viewport())
        return viewportMouse(event);
    return TForm::eventFilter(watched, event);
}

// A plain drag selects columns: QScintilla does that when the press carries its rectangle key
// (Control on X11, where Alt belongs to the window manager; Alt elsewhere), so a press, a drag
// and a release over the text carry it. A double click selects the word under the pointer,
// as in any editor, and never a rectangle from where the first click left the anchor.
bool TView::viewportMouse(QEvent *event)
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    constexpr Qt::KeyboardModifier kRectangle = Qt::AltModifier;
#else
    constexpr Qt::KeyboardModifier kRectangle = Qt::ControlModifier;
#endif
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonDblClick) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        selectWordAt(mouse->position().toPoint());
        return true;
    }
    mouse->setModifiers(mouse->modifiers() | kRectangle);
    return false;
}

void TView::selectWordAt(const QPoint &at)
{
    const long position =
        arq->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(at.x()), long(at.y()));
    if (position < 0)
        return; // the margin, or past the text
    const auto word = [&](unsigned int message) {
        return arq->SendScintilla(message, static_cast<unsigned long>(position), 1L);
    };
    arq->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(word(Sci::SCI_WORDSTARTPOSITION)),
                       word(Sci::SCI_WORDENDPOSITION));
}
