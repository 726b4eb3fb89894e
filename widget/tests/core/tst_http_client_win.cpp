// The HTTP client's trust on Windows: with no CA file of its own it leaves the decision to the
// system's certificate store (Schannel), and no certificate file of the build machine stands
// in the way.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincrypt.h>

#include "http_client.h"
#include "https_server.h"
#include "temp_folder.h"
#include "wine_check.h"

#include <QtTest>

#include <vector>

namespace {

// The test CA in the current user's root store while it lives.
class TrustedByTheStore {
public:
    TrustedByTheStore() {
        const QByteArray pem = TempFolder::read(QString::fromStdString(HttpsServer::ca_file()));
        DWORD size = 0;
        if (!CryptStringToBinaryA(pem.constData(), static_cast<DWORD>(pem.size()),
                                  CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
            return;
        std::vector<BYTE> der(size);
        CryptStringToBinaryA(pem.constData(), static_cast<DWORD>(pem.size()),
                             CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
        _store =
            CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (_store)
            CertAddEncodedCertificateToStore(_store, X509_ASN_ENCODING, der.data(), size,
                                             CERT_STORE_ADD_REPLACE_EXISTING, &_added);
    }
    ~TrustedByTheStore() {
        if (_added)
            CertDeleteCertificateFromStore(_added); // frees it too
        if (_store)
            CertCloseStore(_store, 0);
    }
    bool ok() const { return _added != nullptr; }

private:
    HCERTSTORE _store = nullptr;
    PCCERT_CONTEXT _added = nullptr;
};

} // namespace

class TestHttpClientWindows : public QObject {
    Q_OBJECT
private slots:
    void server_trusted_by_the_system_store_is_accepted_without_a_ca_file();
};

void TestHttpClientWindows::server_trusted_by_the_system_store_is_accepted_without_a_ca_file() {
    // A root added to the user's store asks the user first on Windows itself.
    if (!running_under_wine())
        QSKIP("changes the user's root certificates; only in a Wine prefix made for tests");
    TrustedByTheStore trusted;
    QVERIFY(trusted.ok());
    HttpsServer server;
    server.answer("/v1/forecast", 200, R"({"ok": true})");
    const orvane::HttpResult r =
        orvane::http_get_json(orvane::HttpRequest{server.url("/v1/forecast"), {}, 5000, {}});
    QVERIFY2(r.ok, r.error.c_str());
    QCOMPARE(r.json["ok"], orvane::Json(true));
}

QTEST_GUILESS_MAIN(TestHttpClientWindows)
#include "tst_http_client_win.moc"
