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
#include "wine_check.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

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

// What the screen shows where the window is.
QImage grab(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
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

// Under Wine on a virtual display the filled rows light about 4000 such pixels, the dashes and
// separators of a failed forecast about 1000.
constexpr int FILLED_ROWS_PIXELS = 2500;

// Pixels lit by text in the value column (the right half) of the rows below TIME and LAT/LON,
// which show only a dash each until a forecast fills them. The rows share the height below
// the title bar.
int lit_value_pixels(const QImage& image) {
    const int title = 40;
    const int top = title + 2 * (image.height() - title) / 8;
    int n = 0;
    for (int y = top; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width() - 4; ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::max({qRed(p), qGreen(p), qBlue(p)}) > 24;
        }
    return n;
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

    // Stored coordinates, no location lookup; written with Unix line ends.
    TempFolder::write(cfg, R"({
  "latitude": "52.520000",
  "longitude": "13.405000",
  "auto_location": false,
  "allow_ip_fallback": false,
  "refresh_minutes": 60
}
)");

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

    // The rows below LAT/LON hold values, not a dash each as when the forecast fails.
    QImage shown;
    clock.restart();
    do {
        QTest::qWait(250);
        shown = grab(window);
    } while (lit_value_pixels(shown) < FILLED_ROWS_PIXELS && clock.elapsed() < 20000);
    QTest::qWait(500); // the rest of the window's first paint
    shown = grab(window);
    shown.save(QStringLiteral(ORVANE_SCREENSHOT));
    QVERIFY2(lit_value_pixels(shown) >= FILLED_ROWS_PIXELS,
             qPrintable(QStringLiteral("%1 lit pixels").arg(lit_value_pixels(shown))));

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
