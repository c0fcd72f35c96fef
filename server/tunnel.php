<?php
// Varnok shop tunnel: runs the program's SQL on the shop's MySQL database for
// hosts that do not let the database port out. Install and configure it as
// README.md beside it says; the logins live in tunnel.config.php, never here.
//
// Protocol (POST, HTTP Basic authentication, JSON both ways):
//   {"version":1,"mode":"ping"}
//   {"version":1,"mode":"batch","transaction":true,"statements":["...", ...]}
//   {"version":1,"mode":"script","script":"...; ...; ..."}
// Answer: {"results":[{"columns":[{"name":"nid","type":"int"}],
//          "rows":[["12"]],"affected":1,"insert_id":"0"}, ...],"ok":true},
// streamed as the rows are read; a request refused before any statement ran
// gets {"ok":false,...} alone.
// Values travel as text (null for NULL); binary columns, and text that is not
// UTF-8 ({"b64":...}), travel base64. Errors: {"ok":false,"error":"<server
// text>","code":1062,"index":2} after the results of the statements before
// it, index being the failing statement.

declare(strict_types=1);

ini_set('display_errors', '0');
ini_set('log_errors', '1');
error_reporting(E_ALL);
header_remove('X-Powered-By');

const TUNNEL_PROTOCOL = 1;
const TUNNEL_DEFAULT_MAX_REQUEST = 8 * 1024 * 1024;

function tunnel_reply(int $status, array $body, array $headers = []): never
{
    http_response_code($status);
    header('Content-Type: application/json; charset=utf-8');
    header('Cache-Control: no-store');
    header('X-Content-Type-Options: nosniff');
    foreach ($headers as $h) {
        header($h);
    }
    $json = json_encode($body, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE);
    echo $json === false ? '{"ok":false,"error":"Risposta non codificabile"}' : $json;
    exit;
}

function tunnel_fail(int $status, string $text, array $extra = [], array $headers = []): never
{
    tunnel_reply($status, ['ok' => false, 'error' => $text] + $extra, $headers);
}

// Anything unexpected: log it on the host, tell the client nothing internal.
set_exception_handler(static function (Throwable $e): void {
    error_log('varnok tunnel: ' . $e->getMessage());
    tunnel_fail(500, 'Errore interno del tunnel');
});

function tunnel_bytes(string $value): int
{
    $value = trim($value);
    if ($value === '') {
        return 0;
    }
    $n = (int)$value;
    switch (strtoupper(substr($value, -1))) {
        case 'G': return $n * 1024 * 1024 * 1024;
        case 'M': return $n * 1024 * 1024;
        case 'K': return $n * 1024;
    }
    return $n;
}

function tunnel_credentials(): array
{
    if (isset($_SERVER['PHP_AUTH_USER'])) {
        return [(string)$_SERVER['PHP_AUTH_USER'], (string)($_SERVER['PHP_AUTH_PW'] ?? '')];
    }
    // CGI and FastCGI hosts pass the header on only when told to (README).
    $header = $_SERVER['HTTP_AUTHORIZATION'] ?? $_SERVER['REDIRECT_HTTP_AUTHORIZATION'] ?? '';
    if (stripos($header, 'Basic ') === 0) {
        $decoded = base64_decode(substr($header, 6), true);
        if ($decoded !== false && str_contains($decoded, ':')) {
            return explode(':', $decoded, 2);
        }
    }
    return [null, null];
}

// Compares digests so that neither the content nor the length leaks through timing.
function tunnel_same(string $expected, string $given): bool
{
    return hash_equals(hash('sha256', $expected, true), hash('sha256', $given, true));
}

function tunnel_kind(object $field): string
{
    switch ($field->type) {
        case MYSQLI_TYPE_TINY:
        case MYSQLI_TYPE_SHORT:
        case MYSQLI_TYPE_LONG:
        case MYSQLI_TYPE_INT24:
        case MYSQLI_TYPE_LONGLONG:
        case MYSQLI_TYPE_YEAR:
            return 'int';
        case MYSQLI_TYPE_FLOAT:
        case MYSQLI_TYPE_DOUBLE:
        case MYSQLI_TYPE_DECIMAL:
        case MYSQLI_TYPE_NEWDECIMAL:
            return 'float';
        case MYSQLI_TYPE_BIT:
        case MYSQLI_TYPE_GEOMETRY:
            return 'binary';
        case MYSQLI_TYPE_TINY_BLOB:
        case MYSQLI_TYPE_MEDIUM_BLOB:
        case MYSQLI_TYPE_LONG_BLOB:
        case MYSQLI_TYPE_BLOB:
        case MYSQLI_TYPE_VAR_STRING:
        case MYSQLI_TYPE_STRING:
            return $field->charsetnr === 63 ? 'binary' : 'text';
    }
    return 'text';
}

// The answer is written as it is read, row by row from unbuffered results,
// so that reading a large table needs no more memory than one row: a
// results array first, then "ok" (and on failure the error) at the end.
final class TunnelStream
{
    private bool $started = false;
    private int $count = 0;
    private int $done = 0;
    private bool $inRows = false;
    private int $pending = 0;

    private static function json(mixed $value): string
    {
        $json = json_encode($value, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE);
        return $json === false ? 'null' : $json;
    }

    private function write(string $text): void
    {
        if (!$this->started) {
            $this->started = true;
            http_response_code(200);
            header('Content-Type: application/json; charset=utf-8');
            header('Cache-Control: no-store');
            header('X-Content-Type-Options: nosniff');
            header('X-Accel-Buffering: no');
            while (ob_get_level() > 0) {
                ob_end_flush();
            }
            echo '{"results":[';
        }
        echo $text;
        $this->pending += strlen($text);
        if ($this->pending >= 65536) {
            flush();
            $this->pending = 0;
        }
    }

    // Statements answered in full.
    public function count(): int
    {
        return $this->done;
    }

    public function result(mysqli $db, mysqli_result|bool $res): void
    {
        $this->write(($this->count++ > 0 ? ',' : '') . '{');
        if (!($res instanceof mysqli_result)) {
            $this->write('"affected":' . self::json((string)$db->affected_rows)
                . ',"insert_id":' . self::json((string)$db->insert_id) . '}');
            ++$this->done;
            return;
        }
        $columns = [];
        $kinds = [];
        foreach ($res->fetch_fields() as $field) {
            $kind = tunnel_kind($field);
            $columns[] = ['name' => $field->name, 'type' => $kind];
            $kinds[] = $kind;
        }
        $this->write('"columns":' . self::json($columns) . ',"rows":[');
        $this->inRows = true;
        $n = 0;
        while (($row = $res->fetch_row()) !== null && $row !== false) {
            foreach ($row as $i => $value) {
                if ($value === null) {
                    continue;
                }
                $value = (string)$value;
                if ($kinds[$i] === 'binary') {
                    $row[$i] = base64_encode($value);
                } elseif (preg_match('//u', $value) !== 1) {
                    $row[$i] = ['b64' => base64_encode($value)];
                } else {
                    $row[$i] = $value;
                }
            }
            $this->write(($n++ > 0 ? ',' : '') . self::json($row));
        }
        $res->free();
        $this->inRows = false;
        $this->write('],"affected":' . self::json((string)$n) . '}');
        ++$this->done;
    }

    public function finish(array $status): never
    {
        // A result cut short by a failure still closes as valid JSON.
        $this->write(($this->inRows ? ']}' : '') . '],');
        $tail = self::json($status);
        echo substr($tail, 1);
        exit;
    }
}

// --- Request checks: method, login, size ---------------------------------

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    tunnel_fail(405, 'Metodo non consentito', [], ['Allow: POST']);
}

$contentType = strtolower(trim(explode(';', (string)($_SERVER['CONTENT_TYPE'] ?? ''), 2)[0]));
if ($contentType !== 'application/json') {
    tunnel_fail(415, 'Tipo di contenuto non supportato');
}

$configFile = __DIR__ . '/tunnel.config.php';
$config = is_file($configFile) ? require $configFile : null;
if (!is_array($config) || (string)($config['tunnel_user'] ?? '') === ''
    || (string)($config['tunnel_password'] ?? '') === '') {
    tunnel_fail(500, 'Tunnel non configurato');
}

[$user, $password] = tunnel_credentials();
$userOk = tunnel_same((string)$config['tunnel_user'], (string)($user ?? ''));
$passwordOk = tunnel_same((string)$config['tunnel_password'], (string)($password ?? ''));
if ($user === null || !$userOk || !$passwordOk) {
    // Each wrong guess costs the guesser half a second.
    usleep(500000);
    tunnel_fail(401, 'Autenticazione non riuscita', [], ['WWW-Authenticate: Basic realm="varnok", charset="UTF-8"']);
}

$maxRequest = (int)($config['max_request_bytes'] ?? TUNNEL_DEFAULT_MAX_REQUEST);
$postMax = tunnel_bytes((string)ini_get('post_max_size'));
if ($postMax > 0) {
    $maxRequest = min($maxRequest, $postMax);
}
if ((int)($_SERVER['CONTENT_LENGTH'] ?? 0) > $maxRequest) {
    tunnel_fail(413, 'Richiesta troppo grande');
}
$body = file_get_contents('php://input', false, null, 0, $maxRequest + 1);
if ($body === false || strlen($body) > $maxRequest) {
    tunnel_fail(413, 'Richiesta troppo grande');
}

try {
    $request = json_decode($body, true, 16, JSON_THROW_ON_ERROR);
} catch (JsonException) {
    tunnel_fail(400, 'Richiesta non valida');
}
$mode = is_array($request) ? ($request['mode'] ?? null) : null;
if (($request['version'] ?? null) !== TUNNEL_PROTOCOL || !in_array($mode, ['ping', 'batch', 'script'], true)) {
    tunnel_fail(400, 'Richiesta non valida');
}
$statements = $request['statements'] ?? [];
$script = $request['script'] ?? '';
$transaction = ($request['transaction'] ?? false) === true;
if (!is_array($statements) || !array_is_list($statements) || !is_string($script)) {
    tunnel_fail(400, 'Richiesta non valida');
}
foreach ($statements as $s) {
    if (!is_string($s)) {
        tunnel_fail(400, 'Richiesta non valida');
    }
}

// --- The database --------------------------------------------------------

set_time_limit((int)($config['time_limit'] ?? 300));
mysqli_report(MYSQLI_REPORT_ERROR | MYSQLI_REPORT_STRICT);

$db = mysqli_init();
$db->options(MYSQLI_OPT_CONNECT_TIMEOUT, (int)($config['db_connect_timeout'] ?? 30));
if (defined('MYSQLI_OPT_READ_TIMEOUT')) {
    $db->options(MYSQLI_OPT_READ_TIMEOUT, (int)($config['db_command_timeout'] ?? 300));
}
try {
    $db->real_connect(
        (string)($config['db_host'] ?? 'localhost'),
        (string)($config['db_user'] ?? ''),
        (string)($config['db_password'] ?? ''),
        (string)($config['db_name'] ?? ''),
        (int)($config['db_port'] ?? 3306),
        isset($config['db_socket']) ? (string)$config['db_socket'] : null
    );
    $db->set_charset('utf8mb4');
} catch (mysqli_sql_exception $e) {
    tunnel_fail(502, $e->getMessage(), ['code' => $e->getCode()]);
}

$stream = new TunnelStream();
$inTransaction = false;
try {
    if ($mode === 'batch') {
        if ($transaction) {
            $db->begin_transaction();
            $inTransaction = true;
        }
        foreach ($statements as $sql) {
            $stream->result($db, $db->query($sql, MYSQLI_USE_RESULT));
        }
        if ($inTransaction) {
            $db->commit();
            $inTransaction = false;
        }
    } elseif ($mode === 'script' && trim($script) !== '') {
        $db->multi_query($script);
        do {
            $res = $db->use_result();
            $stream->result($db, $res === false ? true : $res);
        } while ($db->more_results() && $db->next_result());
    }
} catch (mysqli_sql_exception $e) {
    $index = $stream->count();
    try {
        // A failed statement leaves the rest undone and any transaction open.
        $db->rollback();
    } catch (mysqli_sql_exception) {
    }
    $stream->finish(['ok' => false, 'error' => $e->getMessage(), 'code' => $e->getCode(), 'index' => $index]);
}
$db->close();
$stream->finish(['ok' => true]);
