// Discovery on the local network: the hosting game's announcements, sent about once a second, and the
// joining game's list of the games it hears. Socket-free: the driver sends and receives.
#include "net/discovery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"

// Newest-found first; only the first discovery_game_count entries are meaningful, and entries
// beyond them are stale.
FoundGame discovery_games[DISCOVERY_GAMES_MAX];
int discovery_game_count = 0;
int discovery_listening = 0;
int discovery_announcing = 0;
// Indexed by verdict; the ANNOUNCE_OK slot is never incremented. All counts are reset each time
// listening starts.
unsigned long discovery_ignored[ANNOUNCE_VERDICT_COUNT];
unsigned long discovery_ignored_total = 0;
unsigned long discovery_announcements_sent = 0;
// When non-zero, Port() uses it in place of DISCOVERY_PORT for both sending and listening.
uint16_t discovery_port_override = 0;

// discovery_UseDriver searches these in this order and takes the first whose name matches.
static const DiscoveryDriver* const DRIVERS[] = {&discovery_udp_driver, &discovery_null_driver};
// Nothing is sent or heard before start-up says so: a test that never starts the game up never
// broadcasts.
const DiscoveryDriver* discovery_driver = &discovery_null_driver;

namespace {

constexpr int MACHINE_NAME_SIZE = 256;
constexpr int RECEIVE_SIZE = 64; // beyond an announcement: a longer datagram is told by its length
static_assert(RECEIVE_SIZE > ANNOUNCE_SIZE);
constexpr const char* SWITCH_VARIABLE = "ZORBIX_DISCOVERY";
#ifdef NDEBUG
constexpr bool REPORT_EACH_SECOND = false;
#else
constexpr bool REPORT_EACH_SECOND = true; // a debug build says what it ignores as it goes
#endif
constexpr uint32_t REPORT_MS = 1000;

// The announcing side.
uint8_t announcement[ANNOUNCE_SIZE];
char announcement_name[ANNOUNCE_NAME_MAX + 1];
// Addresses as numbers with the top byte first, the order DottedText reads them in.
uint32_t broadcasts[DISCOVERY_BROADCASTS_MAX];
int broadcast_count = 0;
// Compared only through IsPast, so the wrap of the millisecond counter does not stall
// announcements.
uint32_t next_announcement_ms = 0;

// The listening side.
uint32_t next_report_ms = 0;
// The ignored total at the last report, so that a report is printed only once more datagrams have
// been ignored since.
unsigned long reported_total = 0;

uint16_t Port()
{
    return discovery_port_override != 0 ? discovery_port_override : DISCOVERY_PORT;
}

bool IsPast(uint32_t now, uint32_t moment)
{
    // Wrap-aware. With now = 5 just after the counter wrapped and moment = 0xFFFFFFF0, the
    // unsigned difference is 21, which is positive as int32, so the moment counts as past. This
    // holds while the two values are within 2^31 ms of each other.
    return static_cast<int32_t>(now - moment) >= 0;
}

void DottedText(uint32_t address, char* out)
{
    std::snprintf(out, LOCALADDR_TEXT_SIZE, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                  (address >> 8) & 0xFFu, address & 0xFFu);
}

// Games are told apart by address and port together, so two games on one machine on different
// ports are two entries. Returns -1 when none matches.
int FindGame(uint32_t address, uint16_t port)
{
    for (int i = 0; i < discovery_game_count; i++) {
        if (discovery_games[i].address_number == address && discovery_games[i].port == port) {
            return i;
        }
    }
    return -1;
}

// A well-formed announcement: a known game is heard again (its name may have changed), a new one goes
// first while there is room. Returns what changed.
int Hear(const Announcement& heard, uint32_t sender, uint32_t now)
{
    const int known = FindGame(sender, heard.port);
    if (known >= 0) {
        FoundGame& game = discovery_games[known];
        // Every hearing refreshes the time, even when nothing else changed; this is what keeps a
        // game out of ForgetSilentGames.
        game.heard_ms = now;
        if (std::strcmp(game.name, heard.name) == 0) {
            return 0;
        }
        std::memcpy(game.name, heard.name, sizeof game.name);
        return DISCOVERY_LIST_CHANGED;
    }
    // A full list keeps the games it shows: a fifth waits for one of them to leave.
    if (discovery_game_count == DISCOVERY_GAMES_MAX) {
        return 0;
    }
    // Moves every entry one place down to free index 0, keeping the rest in their order.
    std::memmove(&discovery_games[1], &discovery_games[0], discovery_game_count * sizeof discovery_games[0]);
    discovery_game_count++;
    FoundGame& game = discovery_games[0];
    std::memcpy(game.name, heard.name, sizeof game.name);
    DottedText(sender, game.address);
    game.address_number = sender;
    game.port = heard.port;
    game.heard_ms = now;
    std::printf("discovery: heard %s at %s\n", game.name, game.address);
    // DISCOVERY_GAME_FOUND is reported only for a new entry; a rename reports
    // DISCOVERY_LIST_CHANGED alone.
    return DISCOVERY_LIST_CHANGED | DISCOVERY_GAME_FOUND;
}

int ForgetSilentGames(uint32_t now)
{
    int kept = 0;
    for (int i = 0; i < discovery_game_count; i++) {
        // Compacts the list in place and keeps its order. A game stays while less than
        // DISCOVERY_FORGET_MS has passed since it was last heard.
        if (!IsPast(now, discovery_games[i].heard_ms + DISCOVERY_FORGET_MS)) {
            discovery_games[kept++] = discovery_games[i];
        } else {
            std::printf("discovery: %s at %s gone\n", discovery_games[i].name, discovery_games[i].address);
        }
    }
    const int changed = kept != discovery_game_count;
    discovery_game_count = kept;
    return changed ? DISCOVERY_LIST_CHANGED : 0;
}

void PrintIgnored(const char* when)
{
    std::fprintf(stderr, "discovery: %lu datagrams ignored %s (", discovery_ignored_total, when);
    const char* separator = "";
    // Skips the ANNOUNCE_OK slot and lists only the non-zero counts, giving a line such as "(wrong
    // magic 3, bad name 1)".
    for (int verdict = ANNOUNCE_OK + 1; verdict < ANNOUNCE_VERDICT_COUNT; verdict++) {
        if (discovery_ignored[verdict] != 0) {
            std::fprintf(stderr, "%s%s %lu", separator,
                         announce_VerdictName(static_cast<AnnounceVerdict>(verdict)),
                         discovery_ignored[verdict]);
            separator = ", ";
        }
    }
    std::fprintf(stderr, ")\n");
}

} // namespace

int discovery_UseDriver(const char* name)
{
    // An unknown name leaves the current driver in place and returns -1.
    for (const DiscoveryDriver* driver : DRIVERS) {
        if (std::strcmp(driver->name, name) == 0) {
            discovery_driver = driver;
            return 0;
        }
    }
    return -1;
}

void discovery_SetDriver(const DiscoveryDriver* driver)
{
    discovery_driver = driver;
}

void discovery_Init()
{
    const char* asked = std::getenv(SWITCH_VARIABLE);
    // A value of exactly "0" selects the null driver; any other value, or no variable at all,
    // selects udp. The result is not checked.
    discovery_UseDriver(asked != nullptr && std::strcmp(asked, "0") == 0 ? "null" : "udp");
}

void discovery_StartAnnouncing(uint16_t tcp_port, uint32_t now_ms)
{
    // Restarting first closes any sender still open, so the sender is never opened twice.
    discovery_StopAnnouncing();
    discovery_announcements_sent = 0;
    char machine_name[MACHINE_NAME_SIZE];
    discovery_driver->machine_name(machine_name, sizeof machine_name);
    announce_CleanName(machine_name, announcement_name);
    // The bytes are built once here and sent unchanged on each beat.
    announce_Build(tcp_port, announcement_name, announcement);
    // Only the broadcast addresses of this machine's own interfaces, read now as the page shows them.
    broadcast_count = localaddr_ListBroadcasts(broadcasts, DISCOVERY_BROADCASTS_MAX);
    // With no broadcast address, open_sender is never called and discovery_announcing stays 0.
    // discovery_Announce and discovery_StopAnnouncing then do nothing.
    if (broadcast_count == 0 || discovery_driver->open_sender() != 0) {
        return; // nowhere to announce: the page still shows its addresses to type
    }
    discovery_announcing = 1;
    // Setting the next time to now makes the first discovery_Announce call send at once.
    next_announcement_ms = now_ms;
    std::printf("discovery: announcing %s, TCP port %u, on UDP port %u to", announcement_name, tcp_port,
                Port());
    for (int i = 0; i < broadcast_count; i++) {
        char dotted[LOCALADDR_TEXT_SIZE];
        DottedText(broadcasts[i], dotted);
        std::printf(" %s", dotted);
    }
    std::printf("\n");
}

void discovery_Announce(uint32_t now_ms)
{
    if (!discovery_announcing || !IsPast(now_ms, next_announcement_ms)) {
        return;
    }
    for (int i = 0; i < broadcast_count; i++) {
        // Only successful sends are counted; a failed send waits for the next beat like the
        // others.
        if (discovery_driver->send_to(broadcasts[i], Port(), announcement, ANNOUNCE_SIZE) == 0) {
            discovery_announcements_sent++;
        }
    }
    // The next beat counts from this call's time rather than the planned one, so a late pass
    // delays later sends instead of bunching them together.
    next_announcement_ms = now_ms + DISCOVERY_ANNOUNCE_MS;
}

void discovery_StopAnnouncing()
{
    if (discovery_announcing) {
        discovery_driver->close_sender();
        discovery_announcing = 0;
    }
}

void discovery_StartListening(uint32_t now_ms)
{
    // The stop comes first so that the previous session's ignored datagrams are printed before the
    // counters below are cleared.
    discovery_StopListening();
    discovery_game_count = 0;
    std::memset(discovery_ignored, 0, sizeof discovery_ignored);
    discovery_ignored_total = 0;
    reported_total = 0;
    next_report_ms = now_ms + REPORT_MS;
    // A failure is reported only when the driver is not the null one.
    if (discovery_driver->open_listener(Port()) != 0) {
        if (discovery_driver != &discovery_null_driver) {
            std::fprintf(stderr, "discovery: cannot listen on UDP port %u (%s); type the host's address\n",
                         Port(), platform_ErrorText());
        }
        return;
    }
    discovery_listening = 1;
}

int discovery_Listen(uint32_t now_ms)
{
    int changes = 0;
    // At most DISCOVERY_READS_PER_PASS datagrams are read in one pass; any later ones are left for
    // following passes.
    for (int read = 0; discovery_listening && read < DISCOVERY_READS_PER_PASS; read++) {
        uint8_t datagram[RECEIVE_SIZE];
        int length = 0;
        uint32_t sender = 0;
        // Any result other than 1 ends this pass's reading.
        if (discovery_driver->receive(datagram, sizeof datagram, &length, &sender) != 1) {
            break;
        }
        Announcement heard;
        const AnnounceVerdict verdict = announce_Parse(datagram, length, &heard);
        if (verdict == ANNOUNCE_OK) {
            changes |= Hear(heard, sender, now_ms);
        } else {
            // verdict is never ANNOUNCE_OK here, so only slots 1 to ANNOUNCE_VERDICT_COUNT − 1 are
            // counted.
            discovery_ignored[verdict]++;
            discovery_ignored_total++;
        }
    }
    // Runs on every pass, even when not listening; with an empty list it changes nothing.
    changes |= ForgetSilentGames(now_ms);
    // In a release build this never prints. In a debug build it prints at most once every
    // REPORT_MS, and only when the ignored total has grown.
    if (REPORT_EACH_SECOND && IsPast(now_ms, next_report_ms)) {
        if (discovery_ignored_total != reported_total) {
            PrintIgnored("so far");
            reported_total = discovery_ignored_total;
        }
        next_report_ms = now_ms + REPORT_MS;
    }
    return changes;
}

void discovery_StopListening()
{
    if (!discovery_listening) {
        return;
    }
    discovery_driver->close_listener();
    discovery_listening = 0;
    // The list is emptied, so games from this session are not shown after listening stops.
    discovery_game_count = 0;
    if (discovery_ignored_total != 0) {
        PrintIgnored("while listening");
    }
}
