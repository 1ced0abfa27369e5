#!/usr/bin/env python3
"""Rule subscriptions under Wine: a list an administrator sets under the policy key is
fetched from a small HTTP server of the test's own on 127.0.0.1, its rules show in the
pop-up list after the user's and close a pop-up the user never captured; its copy is kept
in the database apart from the user's rules, so a start with the server gone still acts
at once; a list the server answers with garbage is not taken and the log says why."""

from __future__ import annotations

import http.server
import json
import sys
import threading
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import BedTestCase, wait_until  # noqa: E402
from harness.bed import ID_POPUP_LIST, sql  # noqa: E402

POLICY_KEY = r"HKLM\SOFTWARE\Policies\KQX\Vantrel\Subscriptions"
# The pop-up list's menu, its text items in order (the arrow keys skip separators).
POPUP_MENU = ["添加规则", "修改规则", "删除规则", "清空规则", "定位文件", "开始拦截", "停止拦截", "恢复此规则隐藏的窗口",
              "导出规则…", "导入规则…", "规则订阅…"]
# The window of the subscribed lists: its class and its controls.
WINDOW_CLASS = "VantrelSubscriptions"
ID_LIST, ID_ADDRESS, ID_ADD, ID_REMOVE, ID_UPDATE = 100, 101, 102, 103, 104
WM_CLOSE = 0x0010


def list_file(name: str, rules: list[tuple[str, str]]) -> bytes:
    return json.dumps({
        "format": "vantrel-rules", "version": 1, "kind": "popup", "name": name,
        "rules": [{"title": t, "class": c, "size": "0 x 0", "action": "关闭", "source": ""} for t, c in rules],
    }, ensure_ascii=False).encode("utf-8")


class ListServer:
    """Serves one body at /list.json (or a status of the test's choosing) on 127.0.0.1."""

    def __init__(self):
        self.body = b""
        self.status = 200
        self.requests = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802
                server.requests += 1
                body = server.body if server.status == 200 else b"failing"
                self.send_response(server.status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self) -> str:
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/list.json"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class SubscriptionsTest(BedTestCase):

    def setUp(self):
        super().setUp()
        self.server = ListServer()
        self.addCleanup(self.server.stop)
        self.addCleanup(lambda: self.bed.prefix.wine("reg", "delete", POLICY_KEY, "/f", check=False))

    def set_policy(self, url: str):
        self.bed.prefix.wine("reg", "add", POLICY_KEY, "/v", "corp", "/t", "REG_SZ", "/d", url, "/f")

    def titles(self, hwnd: str) -> list[str]:
        return [row[1] for row in self.bed.list_view(hwnd, ID_POPUP_LIST)["rows"]]

    def test_policy_list_closes_pop_ups_and_keeps_acting_without_the_server(self):
        self.server.body = list_file("测试清单", [("Listed ad", "VListedAd")])
        self.prepare(["INSERT INTO 弹窗拦截 (窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源) "
                      "VALUES ('Own ad', 'VOwnAd', '0 x 0', '关闭', '')"])
        self.set_policy(self.server.url)
        hwnd = self.start()
        wait_until(lambda: "     规则订阅 测试清单 已更新：新增 1 条，删除 0 条" in self.log(hwnd), 30,
                   what="the list to be fetched")
        wait_until(lambda: self.titles(hwnd) == ["Own ad", "Listed ad"], 10,
                   what="the list's rule after the user's")

        self.bed.start_popup("--class", "VListedAd", "--title", "Listed ad", "--size", "400x300")
        wait_until(lambda: "     拦截弹窗 Listed ad" in self.log(hwnd), 20, what=lambda: "the listed pop-up caught; log: " + self.log(hwnd))
        wait_until(lambda: not self.bed.windows(cls="VListedAd"), 10, what="the listed pop-up gone")

        # Kept apart: the user's table holds only the user's rule.
        own = sql(self.bed.database_path(), "SELECT 窗口标题 FROM 弹窗拦截", readonly=True)
        self.assertEqual([r["窗口标题"] for r in own], ["Own ad"])
        listed = sql(self.bed.database_path(), "SELECT 窗口标题 FROM 订阅规则", readonly=True)
        self.assertEqual([r["窗口标题"] for r in listed], ["Listed ad"])
        subscribed = sql(self.bed.database_path(), "SELECT 订阅地址, 管理员设置 FROM 规则订阅", readonly=True)
        self.assertEqual([(r["订阅地址"], r["管理员设置"]) for r in subscribed], [(self.server.url, 1)])

        # The server gone, a new start acts from the stored copy at once.
        self.program.kill()
        wait_until(lambda: not self.bed.main_windows(), 10, what="the program to end")
        self.server.status = 500
        hwnd = self.start()
        self.assertEqual(self.titles(hwnd), ["Own ad", "Listed ad"])
        self.bed.start_popup("--class", "VListedAd", "--title", "Listed ad", "--size", "400x300")
        wait_until(lambda: "     拦截弹窗 Listed ad" in self.log(hwnd), 20, what="the pop-up caught from the copy")

    def test_a_garbage_answer_is_not_taken_and_the_log_says_why(self):
        self.server.body = b"<html>not a list</html>"
        self.set_policy(self.server.url)
        hwnd = self.start()
        wait_until(lambda: "更新失败：导入规则失败" in self.log(hwnd), 30, what="the failure to be logged")
        self.assertEqual(self.titles(hwnd), [])
        listed = sql(self.bed.database_path(), "SELECT 最近错误, 失败次数 FROM 规则订阅", readonly=True)
        self.assertEqual(len(listed), 1)
        self.assertIn("JSON", listed[0]["最近错误"])
        self.assertEqual(listed[0]["失败次数"], 1)


    def test_the_window_adds_and_updates_a_list_and_refuses_to_remove_the_administrators(self):
        corp = ListServer()
        self.addCleanup(corp.stop)
        corp.body = list_file("公司清单", [("Corp ad", "CorpWnd")])
        self.set_policy(corp.url)
        self.server.body = list_file("我的清单", [("Listed ad", "ListedWnd")])
        hwnd = self.start()
        wait_until(lambda: "     规则订阅 公司清单 已更新：新增 1 条，删除 0 条" in self.log(hwnd), 30,
                   what=lambda: "the administrator's list fetched; log: " + self.log(hwnd))

        self.bed.choose_list_item(hwnd, ID_POPUP_LIST, POPUP_MENU.index("规则订阅…"))
        window = self.bed.wait_window(cls=WINDOW_CLASS, visible=True, timeout=20)["hwnd"]
        rows = lambda: self.bed.list_view(window, ID_LIST)["rows"]  # noqa: E731
        self.assertEqual([(r[0], r[1], r[2]) for r in rows()], [("公司清单（管理员）", corp.url, "1")])

        address = self.bed.control(window, ID_ADDRESS)["hwnd"]
        self.bed.click_in(address)
        self.bed.xdotool("type", "--delay", "30", self.server.url)
        wait_until(lambda: self.bed.text(address) == self.server.url, 10, what="the typed address")
        self.bed.click_in(self.bed.control(window, ID_ADD)["hwnd"])
        wait_until(lambda: [(r[0], r[1], r[2], r[4]) for r in rows()][1:] == [("我的清单", self.server.url, "1", "")],
                   30, what=lambda: f"the added list's row; rows: {rows()}")
        wait_until(lambda: "Listed ad" in self.titles(hwnd), 10, what="the list's rule in the pop-up list")

        self.server.body = list_file("我的清单", [("Listed ad", "ListedWnd"), ("Second ad", "SecondWnd")])
        self.bed.select_first_row(window, ID_LIST)
        self.bed.key("Down")
        wait_until(lambda: self.bed.list_view(window, ID_LIST)["selected"] == 1, 10, what="the added list selected")
        self.bed.click_in(self.bed.control(window, ID_UPDATE)["hwnd"])
        wait_until(lambda: rows()[1][2] == "2", 30, what=lambda: f"the new rule count; rows: {rows()}")
        wait_until(lambda: "Second ad" in self.titles(hwnd), 10, what="the new rule in the pop-up list")

        self.bed.select_first_row(window, ID_LIST)
        self.bed.click_in(self.bed.control(window, ID_REMOVE)["hwnd"])
        box = self.bed.wait_message_box(caption="规则订阅", text="此订阅由管理员设置，不能删除或停用")
        self.bed.answer(box)
        self.assertEqual(len(rows()), 2, "the administrator's list stays")
        self.assertIn("Corp ad", self.titles(hwnd))

        self.bed.post(window, WM_CLOSE)
        wait_until(lambda: not self.bed.windows(cls=WINDOW_CLASS, visible=True), 10, what="the window to close")


if __name__ == "__main__":
    unittest.main()
