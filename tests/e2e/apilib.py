"""The HTTP API from a client's side: a gateway with a simulated AT phone on route 1 and an
API token, a urllib client, and the check of every reply against api/openapi.json: its
status must be one the description gives for the call, its body must fit the schema."""

import json
import os
import re
import urllib.error
import urllib.request

from jsonschema import Draft202012Validator

from qarnlib import Gateway, Home, PhoneSim, run_qarn

OPENAPI_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "api", "openapi.json")
with open(OPENAPI_PATH, encoding="utf-8") as f:
    OPENAPI = json.load(f)
NUMBER = "+79021234567"


def _pointer(*parts):
    return "".join("/" + str(p).replace("~", "~0").replace("/", "~1") for p in parts)


def _validator(pointer):
    """A validator of the schema at POINTER of the description, its $refs resolved in it."""
    schema = {"$ref": "urn:qarn-openapi#" + pointer}
    try:
        from referencing import Registry, Resource
        from referencing.jsonschema import DRAFT202012
        registry = Registry().with_resource("urn:qarn-openapi", Resource(OPENAPI, DRAFT202012))
        return Draft202012Validator(schema, registry=registry)
    except ImportError:
        from jsonschema import RefResolver
        return Draft202012Validator(schema, resolver=RefResolver("urn:qarn-openapi", OPENAPI,
                                                                  store={"urn:qarn-openapi": OPENAPI}))


def _operation(method, path):
    for template, item in OPENAPI["paths"].items():
        if re.fullmatch(re.sub(r"\{[a-z_]+\}", "[^/]+", re.escape(template).replace("\\{", "{").replace("\\}", "}")), path) and method.lower() in item:
            return template, item[method.lower()]
    raise AssertionError("%s %s is not in openapi.json" % (method, path))


def check_reply(method, url_path, status, content_type, body):
    """Fails unless openapi.json documents STATUS for the call and BODY fits its schema."""
    path = url_path.split("?")[0]
    template, operation = _operation(method, path)
    responses = operation["responses"]
    if str(status) not in responses:
        raise AssertionError("%s %s answered %d, which openapi.json does not give" % (method, path, status))
    response = responses[str(status)]
    where = ("paths", template, method.lower(), "responses", str(status))
    if "$ref" in response:
        name = response["$ref"].rsplit("/", 1)[1]
        response = OPENAPI["components"]["responses"][name]
        where = ("components", "responses", name)
    media = content_type.split(";")[0].strip()
    if media not in response.get("content", {}):
        raise AssertionError("%s %s %d came as %s, not as openapi.json says" % (method, path, status, media))
    if media == "application/json":
        validator = _validator(_pointer(*where, "content", media, "schema"))
        errors = sorted(validator.iter_errors(json.loads(body)), key=str)
        if errors:
            raise AssertionError("%s %s %d does not fit openapi.json: %s\n%s" % (
                method, path, status, errors[0].message, body[:500]))


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    def error(self):
        return self.json()["error"]


class ApiClient:
    """urllib against the gateway on PORT; every reply is checked against openapi.json."""

    def __init__(self, port, token=None):
        self.base = "http://127.0.0.1:%d" % port
        self.token = token

    def call(self, method, path, body=None, token="default", raw=None, headers=None, documented=True):
        """DOCUMENTED: the call is one of openapi.json, whose replies are checked."""
        token = self.token if token == "default" else token
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        request = urllib.request.Request(self.base + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                reply = Reply(answer.status, answer.headers, answer.read())
        except urllib.error.HTTPError as refused:
            reply = Reply(refused.code, refused.headers, refused.read())
        if documented:
            check_reply(method, path, reply.status, reply.headers.get("Content-Type", ""), reply.body)
        return reply

    def get(self, path, **options):
        return self.call("GET", path, **options)

    def post(self, path, body=None, **options):
        return self.call("POST", path, body, **options)


def add_token(home, name, *options):
    status, out, err = run_qarn(home.path, "token", "add", name, *options)
    if status != 0:
        raise AssertionError("token add failed: %r" % err)
    return out.decode().strip()


class ApiGateway:
    """A home with an AT phone covering "7" on route 1 and the token "app"; SETTINGS are
    stored before the gateway starts. CLEANUP (a test's addCleanup or addClassCleanup) ends
    it all."""

    def __init__(self, cleanup, sim_options=None, **settings):
        """SIM_OPTIONS: PhoneSim's keyword options for the phone."""
        self.home = Home()
        cleanup(self.home.remove)
        self.port, self.snpp = self.home.use_free_ports()
        for name, value in (("GsmEn1", "True"), ("GsmPhoneType1", 1), ("GsmPhonePrefix1", "7"),
                            ("GsmSmsc1", "+79168999100"), *settings.items()):
            self.home.config_set(name, value)
        self.token = add_token(self.home, "app")
        self.sim = PhoneSim(self.home, port=1, **(sim_options or {}))
        cleanup(self.sim.stop)
        self.gateway = Gateway(self.home)
        cleanup(self.gateway.stop)
        self.gateway.wait_output("Start HTTP interface on port %d" % self.port)
        self.gateway.wait_output("COM1: connect to phone", 30)
        self.api = ApiClient(self.port, self.token)
