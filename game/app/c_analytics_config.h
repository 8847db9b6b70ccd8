// Where the usage events go and the fixed values they carry.
//
// Both collectors are configured on this machine (127.0.0.1), so nothing the
// program reports leaves it unless these lines change. Each collector is a
// host and a path; a message's address is the plain-HTTP URL of the two.
#pragma once

// The maker's own collection endpoint: events stored with data.xml until sent.
#define C_ANALYTICS_MAKER_HOST "127.0.0.1"
#define C_ANALYTICS_MAKER_PATH "/analytics/push.php"

// The measurement collector: hits that are never stored.
#define C_ANALYTICS_MEASUREMENT_HOST "127.0.0.1"
#define C_ANALYTICS_MEASUREMENT_PATH "/collect"

#define C_ANALYTICS_VERSION "7"
#define C_ANALYTICS_PROPERTY_ID "UA-61807246-3"
#define C_ANALYTICS_APPLICATION_NAME "VanteelOsketh"

// Maker messages allowed to wait before the oldest is dropped for a new one.
#define C_ANALYTICS_MAKER_QUEUE_LIMIT 100u
