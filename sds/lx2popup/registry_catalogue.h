// The catalogue as Windows keeps it: the provider's key, the Winsock 2 catalogue in the
// registry, and the protocol enumeration of WS2_32.DLL (loaded from the system folder).
#pragma once

#include "catalogue_rules.h"

namespace sds {

class RegistryCatalogue : public CatalogueSource {
public:
    bool ProviderInstalled() override;
    SourceStatus EntryCount(uint32_t& n) override;
    SourceStatus EntryPath(uint32_t i, std::string& path) override;
    EnumStatus Enumerate(std::vector<ProtocolRecord>& records, int& error) override;
};

// The popup switch from SDSPopup of the service's key.
bool ReadPopupMode();

} // namespace sds
