"""The example scripts run and make what they promise."""

import pathlib
import runpy

import pytest

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "python" / "examples"


def test_the_falling_pyramid_example_saves_a_png_plot(tmp_path, capsys):
    example = runpy.run_path(str(EXAMPLES / "falling_pyramid.py"))
    output = tmp_path / "heights.png"
    example["main"](str(output))
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    # Every box of the pyramid ended at rest above the ground.
    assert "55 boxes" in capsys.readouterr().out


def test_the_bouncing_balls_example_counts_bounces_and_draws_the_world(tmp_path, capsys):
    example = runpy.run_path(str(EXAMPLES / "bouncing_balls.py"))
    output = tmp_path / "balls.png"
    counter = example["main"](str(output))
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    # A dead ball lands once and stays; a bouncy one comes back down again.
    assert counter.bounces["e=0.0"] == 1 and counter.bounces["e=0.5"] > 1 and counter.hardest > 0.0
    assert "e=0.9" in capsys.readouterr().out


def test_the_parameter_sweep_example_follows_the_closed_form(tmp_path):
    example = runpy.run_path(str(EXAMPLES / "parameter_sweep.py"))
    output = tmp_path / "sweep.png"
    results = example["main"](str(output))
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    for friction, simulated, expected in results:
        # Sliding boxes within 2 % (the step's integration) of g (sin a - mu cos a) t^2 / 2; held ones do not creep.
        assert simulated == pytest.approx(expected, rel=0.02, abs=0.01), friction


def test_the_cart_pole_example_keeps_its_poles_up(capsys):
    example = runpy.run_path(str(EXAMPLES / "cartpole.py"))
    lengths = example["main"](num_envs=8, steps=510, threads=2)
    # The policy keeps every pole up until the episodes are cut at 500 steps.
    assert lengths == [500] * 8
    assert "8 cart-poles" in capsys.readouterr().out


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # Debian's tornado, inside distributed
def test_the_friction_sweep_example_runs_on_a_local_cluster_and_saves_a_png_plot(tmp_path, capsys):
    pytest.importorskip("distributed")
    example = runpy.run_path(str(EXAMPLES / "friction_sweep.py"))
    output = tmp_path / "sweep.png"
    slides = example["main"](str(output), workers=2, frictions=[0.0, 0.1, 0.2, 0.4])
    assert output.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    # Less friction slides farther; above tan(0.3) the box stays put.
    assert slides[0] > slides[1] > slides[2] > 0 and abs(slides[3]) < 0.05
    assert "4 jobs on 2 workers" in capsys.readouterr().out
