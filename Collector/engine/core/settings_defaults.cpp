// Default values of the settings record.
#include "settings_record.h"

#include <cstring>

namespace qor {

void FillSettingsDefaults(SettingsRecord& r, bool citrix) {
    std::memset(&r, 0, sizeof r);
    int32_t* w = r.word;
    w[sw::FORMAT] = kSettingsFormat;
    std::memcpy(&w[sw::VERSION], kSettingsVersionText, sizeof kSettingsVersionText);
    w[sw::MAX_DISPLAY_LINES] = 25;
    w[sw::TASKBAR_ICON] = kTaskbarNoIcon;
    w[sw::TITLE_STYLE] = kTitleZOrder;
    w[sw::ENABLE_HISTORY_LOG] = 1;
    w[sw::ENABLE_IEA] = 1;
    w[sw::EXCLUDE_MSECS_FLAG] = 1;
    w[sw::LOG_FILE_DAYS] = 10;
    w[sw::EXCLUDE_MSECS] = 50;
    w[sw::UPDATE_SYMPATHY_TIME] = 50;
    w[sw::INPUT_SYMPATHY_TIME] = 10;
    w[sw::SIZEMOVE_SYMPATHY_TIME] = 1000;
    w[sw::TRAN_THREASHOLD] = 1;
    w[sw::MESSAGE_SIZE] = citrix ? 64 : 1024;
    w[sw::FRAMES_URL_SELECT] = kFramesUrls;
    w[sw::COLLECTOR_PORT] = 5001;
    w[sw::MGRCLIENT_PORT] = 9200;
    w[sw::PING_SIZE] = 600;
    w[sw::PING_FREQ] = 120;
    w[sw::ENABLE_RESPONSE_TIME] = 1;
    w[sw::DISABLE_TN3270] = citrix ? 1 : 0;
    w[sw::TN_3270_HOST_LANGUAGE] = 18;
    w[sw::SAP_GUI_ID_SELECTION] = kSapTransaction;
    w[sw::SAP_GUI_ID_DISABLE] = 1;
    w[sw::AGENT_TRACE_LEVEL] = 1;
    w[sw::HOOK_TRACE_LEVEL] = 1;
    w[sw::CITRIX_EDITION] = citrix ? 1 : 0;
    w[sw::CITRIX_MAX_USER_COUNT] = 999;
}

} // namespace qor
