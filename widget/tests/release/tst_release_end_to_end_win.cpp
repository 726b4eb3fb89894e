// The release layout end to end, as a Windows user runs it: Launcher.exe starts the widget from
// its release folder; the widget, with coordinates stored in its configuration file, asks the
// forecast service through the proxy of the user's Internet settings (here a loopback server
// that is both the proxy and the service) and fills its rows; its configuration file beside
// the executable is rewritten with Windows line ends.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "config_files.h"
#include "config_rules.h"
#include "connection_settings_win.h"
#include "https_server.h"
#include "temp_folder.h"
#include "theme.h"
#include "wine_check.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString RELEASE = QStringLiteral("de_ridero_rezuziz_adizov_Win_x64_v1.1.0.3");

void copy_tree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

std::wstring process_image(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t name[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(name));
    std::wstring out;
    if (QueryFullProcessImageNameW(process, 0, name, &size))
        out.assign(name, size);
    CloseHandle(process);
    return out;
}

struct Found {
    std::wstring image;
    HWND window = nullptr;
    DWORD pid = 0;
};

// Every process that runs the given executable.
std::vector<DWORD> processes_of(const std::wstring& image) {
    std::vector<DWORD> out;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(process_image(entry.th32ProcessID).c_str(), image.c_str()) == 0)
            out.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return out;
}

// The widget's main window: the visible top-level window 480 wide whose process runs the given
// executable. Its height follows the rows' fonts, which Wine replaces with its own.
HWND widget_window(const std::wstring& image, DWORD& pid) {
    Found found{image};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* f = reinterpret_cast<Found*>(param);
            RECT r{};
            if (!IsWindowVisible(window) || !GetWindowRect(window, &r) || r.right - r.left != 480)
                return TRUE;
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (_wcsicmp(process_image(pid).c_str(), f->image.c_str()) != 0)
                return TRUE;
            f->window = window;
            f->pid = pid;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    pid = found.pid;
    return found.window;
}

// What the screen shows over the window's rectangle and a margin around it.
QImage grab(HWND window, int margin) {
    RECT r{};
    GetWindowRect(window, &r);
    const int x = r.left - margin, y = r.top - margin;
    const int w = r.right - r.left + 2 * margin, h = r.bottom - r.top + 2 * margin;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY);
    SelectObject(memory, old);
    QImage image(w, h, QImage::Format_RGB32);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), image.bits(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

// A plain white window behind the widget's place, so that whatever of the widget lets the
// desktop through shows as bright.
class Backdrop {
public:
    explicit Backdrop(const QRect& where) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"OrvaneTestBackdrop";
        RegisterClassW(&wc);
        _window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"",
                                  WS_POPUP | WS_VISIBLE, where.x(), where.y(), where.width(),
                                  where.height(), nullptr, nullptr, wc.hInstance, nullptr);
        UpdateWindow(_window);
    }
    ~Backdrop() { DestroyWindow(_window); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    bool made() const { return _window != nullptr; }

private:
    HWND _window = nullptr;
};

// A window of one colour at a constant alpha, made the way the widget's window is (a see-through
// background and an opacity): a layered window given pixels with their own alpha and the
// constant on top. Wine shows it as an X window with an alpha channel and the constant folded
// into its pixels, which only a compositor blends with what lies behind; without one the pixels
// show as they are, so a black window looks opaque at any alpha.
class TranslucentWindow {
public:
    TranslucentWindow(const QRect& where, QRgb colour, BYTE alpha) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvaneTestTranslucent";
        RegisterClassW(&wc);
        _window =
            CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED, wc.lpszClassName,
                            L"", WS_POPUP, where.x(), where.y(), where.width(), where.height(),
                            nullptr, nullptr, wc.hInstance, nullptr);
        if (_window && !_show(where, colour, alpha)) {
            DestroyWindow(_window);
            _window = nullptr;
        }
    }
    ~TranslucentWindow() {
        if (_window)
            DestroyWindow(_window);
    }
    TranslucentWindow(const TranslucentWindow&) = delete;
    TranslucentWindow& operator=(const TranslucentWindow&) = delete;

    HWND window() const { return _window; }

private:
    bool _show(const QRect& where, QRgb colour, BYTE alpha) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = where.width();
        info.bmiHeader.biHeight = -where.height(); // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool shown = false;
        if (bitmap) {
            // Every pixel at full alpha, so its colour needs no premultiplying.
            std::fill_n(static_cast<QRgb*>(bits), where.width() * where.height(),
                        qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255));
            HGDIOBJ old = SelectObject(memory, bitmap);
            POINT to{where.x(), where.y()}, from{0, 0};
            SIZE size{where.width(), where.height()};
            BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
            shown = UpdateLayeredWindow(_window, screen, &to, &size, memory, &from, 0, &blend,
                                        ULW_ALPHA);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (shown)
            ShowWindow(_window, SW_SHOWNOACTIVATE);
        return shown;
    }

    HWND _window = nullptr;
};

// A left click, as a user makes it, on the one icon in Wine's notification area (its own
// window on a display without one). False when there is no such icon.
bool click_tray_icon() {
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    HWND icon = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr;
    RECT r{};
    if (!icon || !GetWindowRect(icon, &r))
        return false;
    if (!SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2))
        return false;
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, click, sizeof(INPUT)) == 2;
}

// The margin of screen around the window that each look at it takes in.
constexpr int MARGIN = 12;
// The title bar's height and the rows' share of what lies below it.
constexpr int TITLE = 40;

QRgb theme_colour(const char* name) {
    return QColor(QString::fromLatin1(name)).rgb();
}

int brightness(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)});
}

// A pixel drawn in the theme's red, give or take what antialiasing and the system's colour
// handling change; text over a see-through window takes on the colour behind it and fails.
bool theme_red(QRgb p) {
    const QRgb red = theme_colour(ui::RED);
    return std::abs(qRed(p) - qRed(red)) <= 40 && std::abs(qGreen(p) - qGreen(red)) <= 50 &&
           std::abs(qBlue(p) - qBlue(red)) <= 50;
}

// What a user sees of the window, from a grab with MARGIN around it.
struct Look {
    int backdrop = 0;         // the brightness just outside the window
    double opacity = 0;       // how much of the frame's background hides what lies behind it
    int red_value_pixels = 0; // in the theme's red, in the value column of the rows
    int red_title_pixels = 0; // in the theme's red, in the title bar (title and buttons)
    int lit_value_pixels = 0; // lit at all, in the value column below TIME and LAT/LON

    QString describe() const {
        return QStringLiteral("backdrop %1, frame opacity %2, value pixels in red %3, title "
                              "pixels in red %4, lit value pixels %5")
            .arg(backdrop)
            .arg(opacity, 0, 'f', 3)
            .arg(red_value_pixels)
            .arg(red_title_pixels)
            .arg(lit_value_pixels);
    }
};

Look look_of(const QImage& shot) {
    const int w = shot.width() - 2 * MARGIN, h = shot.height() - 2 * MARGIN;
    const auto at = [&](int x, int y) {
        return shot.pixel(MARGIN + x, MARGIN + y);
    };
    Look look;

    long long sum = 0, n = 0;
    for (int x = -MARGIN; x < w + MARGIN; ++x)
        for (int y = -MARGIN; y < -MARGIN / 2; ++y, ++n)
            sum += brightness(at(x, y));
    look.backdrop = static_cast<int>(sum / std::max(n, 1LL));

    // The frame's own background: its padding inside the border, clear of the rounded corners,
    // along the left edge and below the last row.
    sum = n = 0;
    for (int y = 30; y < h - 30; ++y)
        for (int x = 3; x < 9; ++x, ++n)
            sum += brightness(at(x, y));
    for (int y = h - 8; y < h - 3; ++y)
        for (int x = 30; x < w - 30; ++x, ++n)
            sum += brightness(at(x, y));
    const int bg = brightness(theme_colour(ui::BG));
    const double seen = static_cast<double>(sum) / std::max(n, 1LL);
    look.opacity = look.backdrop > bg ? 1.0 - (seen - bg) / (look.backdrop - bg) : 0.0;

    for (int y = 8; y < TITLE; ++y)
        for (int x = 12; x < w - 12; ++x)
            look.red_title_pixels += theme_red(at(x, y));
    const int rows_top = TITLE + 2 * (h - TITLE) / 8;
    for (int y = TITLE; y < h - 8; ++y)
        for (int x = w / 2; x < w - 12; ++x) {
            look.red_value_pixels += theme_red(at(x, y));
            if (y >= rows_top)
                look.lit_value_pixels += brightness(at(x, y)) > 24;
        }
    return look;
}

// Under Wine on a virtual display the filled rows light about 4000 such pixels, the dashes and
// separators of a failed forecast about 1000.
constexpr int FILLED_ROWS_PIXELS = 2500;
constexpr int RED_VALUE_PIXELS = 400;
constexpr int RED_TITLE_PIXELS = 300;

// The window as a user must see it: opaque, its title bar drawn, its values in the theme's red
// and the rows below LAT/LON filled.
bool looks_right(const Look& look) {
    return look.backdrop >= 200 && look.opacity >= 0.95 &&
           look.red_title_pixels >= RED_TITLE_PIXELS && look.red_value_pixels >= RED_VALUE_PIXELS &&
           look.lit_value_pixels >= FILLED_ROWS_PIXELS;
}

// A window of the theme's background at half alpha, over the backdrop where the widget will be:
// a screen that blends windows shows it about half opaque. Without a compositor it shows opaque,
// and so would the background of a widget stuck early in its fade.
constexpr BYTE CONTROL_ALPHA = 128;
constexpr double CONTROL_OPACITY_MIN = 0.35;
constexpr double CONTROL_OPACITY_MAX = 0.65;

bool control_blended(const Look& look) {
    return look.backdrop >= 200 && look.opacity >= CONTROL_OPACITY_MIN &&
           look.opacity <= CONTROL_OPACITY_MAX;
}

// Waits up to the given time for the window to look as asked; the last look either way.
Look wait_for_look(HWND window, int ms, bool (*wanted)(const Look&), const QString& screenshot) {
    QElapsedTimer clock;
    clock.start();
    QImage shot;
    Look look;
    do {
        QTest::qWait(250);
        shot = grab(window, MARGIN);
        look = look_of(shot);
    } while (!wanted(look) && clock.elapsed() < ms);
    shot.save(screenshot);
    qInfo("%s: %s", qPrintable(QFileInfo(screenshot).fileName()), qPrintable(look.describe()));
    return look;
}

} // namespace

class TestReleaseEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void launcher_starts_the_widget_which_shows_the_forecast();
};

void TestReleaseEndToEnd::launcher_starts_the_widget_which_shows_the_forecast() {
    if (!running_under_wine())
        QSKIP("changes the user's proxy settings; only in a Wine prefix made for tests");
    TempFolder dir;
    copy_tree(QStringLiteral(ORVANE_RELEASE_LAYOUT), dir.path());
    const QString exe = dir.file(RELEASE + "/" + RELEASE + ".exe");
    const QString cfg = dir.file(RELEASE + "/de_ridero_rezuziz_adizov_config.json");
    QVERIFY2(QFileInfo(exe).isFile(), qPrintable(exe));

    // Stored coordinates, no location lookup, a stored place; written with Unix line ends.
    TempFolder::write(cfg, R"({
  "latitude": "52.520000",
  "longitude": "13.405000",
  "auto_location": false,
  "allow_ip_fallback": false,
  "refresh_minutes": 60,
  "window_x": 200,
  "window_y": 150
}
)");
    // White where the window will be, and around it.
    const Backdrop backdrop(QRect(200 - 3 * MARGIN, 150 - 3 * MARGIN, 480 + 6 * MARGIN, 400));
    QVERIFY(backdrop.made());
    // The widget's opacity below means something only on a screen seen to blend a translucent
    // window with what lies behind it.
    {
        const TranslucentWindow control(QRect(200, 150, 480, 200), theme_colour(ui::BG),
                                        CONTROL_ALPHA);
        QVERIFY(control.window());
        const Look seen = wait_for_look(
            control.window(), 5000, control_blended,
            QStringLiteral(ORVANE_SCREENSHOT_DIR "/release_translucency_control.png"));
        QVERIFY2(control_blended(seen),
                 qPrintable(
                     QStringLiteral("translucency cannot be seen on this screen, so the widget's "
                                    "opacity cannot be checked: a window of the theme's background "
                                    "at alpha %1 of 255 over the white backdrop (brightness %2) "
                                    "shows with opacity %3, not %4 to %5; is a compositor running?")
                         .arg(int{CONTROL_ALPHA})
                         .arg(seen.backdrop)
                         .arg(seen.opacity, 0, 'f', 3)
                         .arg(CONTROL_OPACITY_MIN)
                         .arg(CONTROL_OPACITY_MAX)));
    }

    HttpsServer server;
    server.answer("/v1/forecast", 200, golden("forecast_berlin.json").toStdString());
    // A manual proxy for every protocol.
    ConnectionSettingsOverride settings;
    QVERIFY(settings.write(ConnectionSettingsOverride::DIRECT | ConnectionSettingsOverride::PROXY,
                           "127.0.0.1:" + std::to_string(server.port()), "", ""));

    const QString launcher = QDir::toNativeSeparators(dir.file(QStringLiteral("Launcher.exe")));
    std::wstring command = L"\"" + launcher.toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    QVERIFY(CreateProcessW(launcher.toStdWString().c_str(), command.data(), nullptr, nullptr, FALSE,
                           0, nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);
    QElapsedTimer since_start;
    since_start.start();
    const std::wstring image = QDir::toNativeSeparators(exe).toStdWString();
    // Whatever happens below, no widget outlives the test: it would hold the test's output open.
    const auto stop_widget = qScopeGuard([&] {
        for (const DWORD widget : processes_of(image)) {
            if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, widget)) {
                TerminateProcess(p, 0);
                WaitForSingleObject(p, 10000);
                CloseHandle(p);
            }
        }
    });
    const bool launcher_ended = WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD launcher_code = 1;
    GetExitCodeProcess(info.hProcess, &launcher_code);
    CloseHandle(info.hProcess);
    QVERIFY(launcher_ended);
    QCOMPARE(launcher_code, DWORD(0));

    // The widget asks for the forecast before its window first shows.
    QVERIFY(server.wait_for_requests(1, 60000));
    QCOMPARE(server.tunnel_targets().at(0), std::string("api.open-meteo.com:443"));
    const std::string query = server.requests().at(0).query;
    QVERIFY2(query.rfind("latitude=52.520000&longitude=13.405000&", 0) == 0, query.c_str());

    DWORD pid = 0;
    HWND window = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!(window = widget_window(image, pid)) && clock.elapsed() < 60000)
        QTest::qWait(200);
    QVERIFY2(window, "no widget window appeared");
    // Always on top, as the configuration asks.
    QVERIFY(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Without any click: within 20 s of the start the faded-in window hides the white behind
    // it, its title bar is drawn and its rows show their values in the theme's red.
    const Look first =
        wait_for_look(window, std::max<qint64>(20000 - since_start.elapsed(), 1000), looks_right,
                      QStringLiteral(ORVANE_SCREENSHOT_DIR "/release_end_to_end.png"));
    QVERIFY2(looks_right(first), qPrintable(first.describe()));

    // Hidden and shown again from the tray icon, as a user does, it looks the same.
    QVERIFY(click_tray_icon());
    clock.restart();
    while (IsWindowVisible(window) && clock.elapsed() < 10000)
        QTest::qWait(100);
    QVERIFY2(!IsWindowVisible(window), "a click on the tray icon did not hide the window");
    // Not so soon that the two clicks make a double click.
    QTest::qWait(static_cast<int>(GetDoubleClickTime()) + 200);
    QVERIFY(click_tray_icon());
    clock.restart();
    while (!IsWindowVisible(window) && clock.elapsed() < 10000)
        QTest::qWait(100);
    QVERIFY2(IsWindowVisible(window), "a second click on the tray icon did not show the window");
    const Look again =
        wait_for_look(window, 5000, looks_right,
                      QStringLiteral(ORVANE_SCREENSHOT_DIR "/release_end_to_end_shown_again.png"));
    QVERIFY2(looks_right(again), qPrintable(again.describe()));

    // The configuration file, rewritten at the window's placement, has Windows line ends only
    // and keeps the stored coordinates.
    clock.restart();
    QByteArray text;
    do {
        QTest::qWait(250);
        text = TempFolder::read(cfg);
    } while (!text.contains("\r\n") && clock.elapsed() < 20000);
    QVERIFY2(text.contains("\r\n"), text.constData());
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    const orvane::Json json = orvane::Json::parse(text.toStdString(), nullptr, false);
    QCOMPARE(json.value("latitude", std::string()), std::string("52.520000"));
    QCOMPARE(json.value("longitude", std::string()), std::string("13.405000"));
}

QTEST_GUILESS_MAIN(TestReleaseEndToEnd)
#include "tst_release_end_to_end_win.moc"
