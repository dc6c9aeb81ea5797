// Makes the tests' Wine prefix trust a test certificate authority, as an administrator adds a
// company's CA on a technician's machine: `trust_authority FILE` adds the DER certificate in FILE
// to the machine's trusted root store. Status 0 when it is there, 1 when not, 2 on other use.
#include <windows.h>
// wincrypt.h builds on windows.h.
#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<BYTE> readFile(const wchar_t* path) {
    std::vector<BYTE> content;
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    BYTE buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    CloseHandle(file);
    return content;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::vector<BYTE> certificate = readFile(argv[1]);
    if (certificate.empty()) {
        std::fprintf(stderr, "trust_authority: cannot read the certificate\n");
        return 1;
    }
    const HCERTSTORE root =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!root) {
        std::fprintf(stderr, "trust_authority: no root store (%lu)\n", GetLastError());
        return 1;
    }
    const bool added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, certificate.data(),
                                                        DWORD(certificate.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!added) std::fprintf(stderr, "trust_authority: not added (%lu)\n", GetLastError());
    CertCloseStore(root, 0);
    return added ? 0 : 1;
}
